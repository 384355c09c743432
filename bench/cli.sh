#!/usr/bin/env bash
# plumo-cli's speed as a batch worker and as a one-file command, against peers in one run:
#  1. 200 photos of 12 megapixels, JPEG q82 fit 1920: plumo-cli at its default width (one
#     conversion per processor), plumo-cli -j 4 (the window's rule), an in-process libvips loop
#     with one worker per processor (bench/vips-loop.c), sharp with as many workers, and the
#     vips command run by xargs -P at the processor count.
#  2. One small photo (640x480 JPEG to JPEG q82): plumo-cli against the vips command doing the
#     same, start-up included (hyperfine, alternating runs).
# Prints times and ratios (above 1: plumo-cli is faster).
#   bench/cli.sh [BUILD_DIR | path/to/plumo-cli]   PLUMO_BENCH_PHOTOS=200
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
target=${1:-$root/build}
if [ -f "$target" ]; then plumo=$target; else plumo=$target/PlumoCLI/plumo-cli; fi
[ -x "$plumo" ] || { echo "plumo-cli introuvable : $plumo (construire d’abord)" >&2; exit 2; }
count=${PLUMO_BENCH_PHOTOS:-200}
cores=$(nproc)

if [ ! -d "$here/node_modules/sharp" ]; then
  (cd "$here" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/photos"
cc -O2 -o "$work/vips-loop" "$here/vips-loop.c" $(pkg-config --cflags --libs vips) -lpthread

echo "Photos d’essai : $count × 4000×3000 dans $work/photos ($cores processeurs)"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=4000x3000:rate=1" \
  -vf "noise=alls=24:allf=t+u" -frames:v "$count" -q:v 2 "$work/photos/IMG_%04d.jpg"
photos=("$work/photos"/*.jpg)
cat "${photos[@]}" >/dev/null

# Elapsed seconds. (Processor time is not comparable here: plumo-cli's workers are forked from a
# zygote that the shell does not wait for, so `time` would not count them.)
measure() {
  local TIMEFORMAT='%R' t
  t=$({ time "$@" >/dev/null 2>"$work/last.err"; } 2>&1) || { cat "$work/last.err" >&2; echo nan; return; }
  printf '%.2f' "$t"
}
fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }

plumo_default() { fresh; "$plumo" convert -f jpeg -q 82 --resize fit:1920x1920 -o "$work/out" "${photos[@]}"; }
plumo_four() { fresh; "$plumo" convert -j 4 -f jpeg -q 82 --resize fit:1920x1920 -o "$work/out" "${photos[@]}"; }
vips_loop() { fresh; "$work/vips-loop" jpeg "$cores" "$work/out" "${photos[@]}"; }
# The same with each pipeline on one thread: one thread per processor in all.
vips_loop1() { fresh; VIPS_CONCURRENCY=1 "$work/vips-loop" jpeg "$cores" "$work/out" "${photos[@]}"; }
# libuv runs 4 at a time unless told otherwise.
sharp_run() { fresh; UV_THREADPOOL_SIZE=$cores node "$here/sharp-batch.js" jpeg "$work/out" "$cores" "${photos[@]}"; }
vips_xargs() {
  fresh
  printf '%s\n' "${photos[@]}" | xargs -P "$cores" -I{} sh -c \
    'VIPS_CONCURRENCY=1 vips thumbnail "$1" "$2/$(basename "$1" .jpg).jpg[Q=82,optimize_coding]" 1920 --height 1920' _ {} "$work/out"
}

# Two rounds, alternating, the best of each kept: the machine may be shared.
declare -A wall
for round in 1 2; do
  for tool in plumo_default plumo_four vips_loop vips_loop1 sharp_run vips_xargs; do
    w=$(measure "$tool")
    if [ -z "${wall[$tool]:-}" ] || awk -v a="$w" -v b="${wall[$tool]}" 'BEGIN { exit !(a < b) }'; then
      wall[$tool]=$w
    fi
  done
done
printf '\n%s photos, JPEG q82, fit 1920 (meilleur de 2 tours ; charge : %s)\n' "$count" "$(cut -d' ' -f1-3 /proc/loadavg)"
row() {
  printf '  %-34s %7ss   %s\n' "$1" "${wall[$2]}" "$(ratio "${wall[$2]}" "${wall[plumo_default]}")"
}
row "plumo-cli (défaut : -j $cores)" plumo_default
row "plumo-cli -j 4" plumo_four
row "boucle libvips, $cores fils" vips_loop
row "idem, un fil libvips chacun" vips_loop1
row "sharp, $cores à la fois" sharp_run
row "vips thumbnail, xargs -P $cores" vips_xargs

ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=640x480" -frames:v 1 -q:v 2 "$work/small.jpg"
mkdir -p "$work/one"
echo
echo "Une petite photo (640×480, JPEG q82), départ compris :"
hyperfine -N --warmup 5 --runs 40 --export-json "$work/one.json" \
  --prepare "rm -f $work/one/small.jpg" \
  "$plumo convert -f jpeg -q 82 -o $work/one $work/small.jpg" \
  "vips jpegsave $work/small.jpg $work/one/small.jpg --Q 82 --optimize-coding" \
  "env PLUMO_WORKER=off $plumo convert -f jpeg -q 82 -o $work/one $work/small.jpg" \
  "$plumo --version" >/dev/null
labels=("plumo-cli" "vips" "plumo-cli sans processus ouvrier (PLUMO_WORKER=off)" "plumo-cli --version (le départ seul)")
for i in 0 1 2 3; do
  jq -r --argjson i "$i" --arg name "${labels[$i]}" \
    '.results[$i] | "  \(.mean * 1000 | floor) ms ± \(.stddev * 1000 | floor)  \($name)"' "$work/one.json"
done
jq -r '"  rapport plumo-cli / vips : \(.results[0].mean / .results[1].mean * 100 | floor / 100)"' "$work/one.json"
echo
echo "Rapport = temps de l’outil ÷ temps de plumo-cli (au-dessus de 1 : plumo-cli est plus rapide)."
