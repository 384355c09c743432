#!/usr/bin/env bash
# Soak test of libvips' resize under load, on demand (never in ctest). liborc, the vector code of
# libvips before 8.15, crashed now and then when several pipelines of one process built and freed
# their programs at once (backtrace in orc_code_free under vips_vector_free): 3 of 25 runs of a
# 1000-JPEG batch at fit 800, 6 of 13 runs of an 800-file AVIF batch at fit 1200, in process.
# Workers convert one file at a time, so they run with the vector code on; in process it stays
# off on such a libvips. This repeats the batches both ways and counts, per way, the batches that
# died, the workers that died (their file says so) and the files that failed.
#   bench/soak.sh [BUILD_DIR]    ROUNDS=10  COUNT=1000  TINY=5000  BASELINE=/path/to/older/plumo-cli
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli=$(realpath "$build/PlumoCLI/plumo-cli")
rounds=${ROUNDS:-10}
count=${COUNT:-1000}
tiny=${TINY:-5000}
baseline=${BASELINE:-}
# The messages are matched in French.
export LANG=fr_FR.UTF-8 LANGUAGE=fr
crashed="La conversion s’est arrêtée sur ce fichier"

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/src" "$work/all" "$work/tiny"

# 40 distinct photos of 2000×1500, each linked under many names; one tiny photo, linked too.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=2000x1500:rate=1" \
  -vf "noise=alls=20:allf=t+u" -frames:v 40 -q:v 3 "$work/src/S_%02d.jpg"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=96x64" -frames:v 1 "$work/src/tiny.jpg"
for i in $(seq 1 "$count"); do
  ln "$work/src/S_$(printf '%02d' $(( (i - 1) % 40 + 1 ))).jpg" "$work/all/P$(printf '%05d' "$i").jpg"
done
for i in $(seq 1 "$tiny"); do ln "$work/src/tiny.jpg" "$work/tiny/T$(printf '%05d' "$i").jpg"; done
echo "Soak : $rounds tours ; $count photos 2000×1500 par lot, $tiny petites ; $(nproc) processeurs ; libvips $(vips --version | cut -d- -f2) ; charge $(cut -d' ' -f1-3 /proc/loadavg)"

soak() {
  local label=$1 program=$2 mode=$3 folder=$4 opts=$5
  local died=0 workers=0 failed=0 files=0
  for _ in $(seq "$rounds"); do
    rm -rf "$work/out"; mkdir -p "$work/out"
    set +e
    # shellcheck disable=SC2086
    env $mode "$program" convert $opts --output "$work/out" "$folder"/*.jpg >/dev/null 2>"$work/err"
    rc=$?
    set -e
    [ $rc -ge 128 ] && died=$((died + 1))
    workers=$((workers + $(grep -c "$crashed" "$work/err" || true)))
    failed=$((failed + $(grep -c ' : ' "$work/err" || true)))
    files=$((files + $(find "$work/out" -type f | wc -l)))
  done
  printf '  %-44s %3d / %d lots morts  %4d workers morts  %5d fichiers en échec  %7d écrits\n' \
    "$label" "$died" "$rounds" "$workers" "$failed" "$files"
}

for task in "JPEG, fit 800|all|--format jpeg --resize fit:800x800" \
            "AVIF, fit 1200|all|--format avif --resize fit:1200x1200" \
            "petites, JPEG|tiny|--format jpeg"; do
  label=${task%%|*} rest=${task#*|}
  folder=$work/${rest%%|*} opts=${rest#*|}
  soak "$label (workers, vecteurs)" "$cli" "PLUMO_WORKER=$cli" "$folder" "$opts"
  soak "$label (en processus)" "$cli" "PLUMO_WORKER=off" "$folder" "$opts"
  [ -n "$baseline" ] && soak "$label (référence, en processus)" "$baseline" "PLUMO_WORKER=off" "$folder" "$opts"
done
exit 0
