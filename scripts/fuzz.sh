#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for SECONDS (default 60) on its corpus, side by side. Any crash or
# sanitizer report fails the run; its input is kept in build-fuzz/crashes/ and, once mended,
# belongs in fuzz/corpus/<target>/ so that every later run replays it first.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
jobs=${PLUMO_JOBS:-$(nproc 2>/dev/null || echo 2)}
targets=(preset history image_header media_probe convertlink updatefeed)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPLUMO_FUZZ=ON -DPLUMO_SANITIZE=ON -DPLUMO_BUILD_TESTS=OFF >/dev/null
# The media probe reads through the media engine, a module of its own.
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}" plumo-media

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/crashes
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  # New inputs go to the scratch folder; the committed corpus is only read.
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
    -artifact_prefix="build-fuzz/crashes/$t-" "$scratch/$t" "fuzz/corpus/$t" \
    >"$scratch/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "fuzz_$t : $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$scratch/$t.log" | tail -1)"
  else
    failed=1
    echo "fuzz_$t a trouvé un problème :" >&2
    grep -E 'ERROR|SUMMARY|runtime error|#[0-9]+ ' "$scratch/$t.log" | head -40 >&2 || tail -40 "$scratch/$t.log" >&2
    ls build-fuzz/crashes/"$t"-* >&2 2>/dev/null || true
  fi
done
exit "$failed"
