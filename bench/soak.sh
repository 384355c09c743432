#!/usr/bin/env bash
# Soak test of libvips' resize under load, on demand (never in ctest): liborc, libvips' vector
# code, crashed now and then when several pipelines built and freed their programs at once
# (backtrace in orc_code_free under vips_vector_free): 3 of 25 runs of a 1000-JPEG batch at fit
# 800, 6 of 13 runs of an 800-file AVIF batch at fit 1200. Plumo now turns the vector code off at
# start; this repeats both batches and counts the runs that died.
#   bench/soak.sh [BUILD_DIR]    ROUNDS=10  COUNT=1000  BASELINE=/path/to/older/plumo-cli
# Runs in process (PLUMO_WORKER=off), where a crash takes the batch down and is seen as such; in
# workers a crash would only fail its file, so the failed files are counted too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli=$(realpath "$build/PlumoCLI/plumo-cli")
rounds=${ROUNDS:-10}
count=${COUNT:-1000}
baseline=${BASELINE:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/src" "$work/all"

# 40 distinct photos of 2000×1500, each linked under many names.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=2000x1500:rate=1" \
  -vf "noise=alls=20:allf=t+u" -frames:v 40 -q:v 3 "$work/src/S_%02d.jpg"
for i in $(seq 1 "$count"); do
  ln "$work/src/S_$(printf '%02d' $(( (i - 1) % 40 + 1 ))).jpg" "$work/all/P$(printf '%04d' "$i").jpg"
done
echo "Soak : $rounds tours, $count photos 2000×1500 par lot, $(nproc) processeurs"

soak() {
  local label=$1 program=$2 mode=$3 opts=$4
  local died=0 failed=0
  for r in $(seq "$rounds"); do
    rm -rf "$work/out"; mkdir -p "$work/out"
    set +e
    # shellcheck disable=SC2086
    env PLUMO_WORKER=$mode "$program" convert $opts --output "$work/out" "$work"/all/*.jpg \
      >/dev/null 2>"$work/err"
    rc=$?
    set -e
    [ $rc -ge 128 ] && died=$((died + 1))
    failed=$((failed + $(grep -c ' : ' "$work/err" || true)))
  done
  printf '  %-34s %3d / %d lots morts   %5d fichiers en échec\n' "$label" "$died" "$rounds" "$failed"
}

for task in "JPEG, fit 800|--format jpeg --resize fit:800x800" "AVIF, fit 1200|--format avif --resize fit:1200x1200"; do
  label=${task%%|*} opts=${task#*|}
  soak "$label (Plumo, en processus)" "$cli" off "$opts"
  [ -n "$baseline" ] && soak "$label (référence, en processus)" "$baseline" off "$opts"
done
exit 0
