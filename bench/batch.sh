#!/usr/bin/env bash
# Batch speed against sharp and an in-process libvips loop, like with like, in one run:
# PLUMO_BENCH_PHOTOS photos (default 20) of SIZE (default 4000x3000, JPEG), fit 1920 with
# Lanczos 3, then
#   JPEG q82, optimised Huffman tables | WebP q80, effort 4 | AVIF q60, effort 2, 4:2:0
# at each width of WIDTHS: that many files at once on every side (plumo-cli -j, sharp's lanes and
# UV_THREADPOOL_SIZE, the loop's threads), all on the processors CPUS (taskset).
# libvips threads per file: plumo-cli's own rule, the same for the loop (VIPS_CONCURRENCY),
# sharp's own (sharp.concurrency(), printed).
# For WebP a fourth side, loop+cwebp, is that loop with plumo-cli's own hand-over (an
# uncompressed PNG, then cwebp with its arguments): plumo-cli's pipeline without its worker
# processes, so plumo-cli ÷ loop+cwebp is what the workers cost, and loop+cwebp ÷ loop what
# the hand-over to cwebp costs.
# Rounds alternate the sides; each time is the median of ROUNDS. Beside it: the mean SSIM (Y) of
# the first three outputs against a Lanczos reduction of the whole decoded photo, and the bytes
# written. Ratio = plumo-cli's time ÷ the other's (below 1: plumo-cli is faster).
#   bench/batch.sh [BUILD_DIR | path/to/plumo-cli]
#     PLUMO_BENCH_PHOTOS=20  SIZE=4000x3000  WIDTHS="4 8"  ROUNDS=5  CPUS=0-7  TASKS="jpeg webp avif"
#     IN="chroot /work/chroot/trixie"   plumo-cli and the loop run (and the loop is built) there,
#                                       sharp (its own libvips) here; give a BUILD_DIR and a
#                                       TMPDIR that the chroot sees at the same paths.
# Installs sharp (npm, into bench/node_modules) when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
target=${1:-$root/build}
if [ -f "$target" ]; then plumo=$target; else plumo=$target/PlumoCLI/plumo-cli; fi
[ -x "$plumo" ] || { echo "plumo-cli introuvable : $plumo (construire d’abord)" >&2; exit 2; }
plumo=$(realpath "$plumo")
count=${PLUMO_BENCH_PHOTOS:-20}
size=${SIZE:-4000x3000}
widths=${WIDTHS:-4 8}
rounds=${ROUNDS:-5}
tasks=${TASKS:-jpeg webp avif}
if [ "$(nproc)" -ge 8 ]; then cpus=${CPUS:-0-7}; else cpus=${CPUS:-0-$(($(nproc) - 1))}; fi
pin="taskset -c $cpus"
in=${IN:-}
processors=$($pin nproc)

if [ ! -d "$here/node_modules/sharp" ]; then
  (cd "$here" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/photos" "$work/ref"
$in sh -c 'cc -O2 -o "$1" "$2" $(pkg-config --cflags --libs vips) -lpthread' _ "$work/vips-loop" "$here/vips-loop.c"

# Test pattern with film grain, so the encoders see photo-like detail rather than flat colour.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size:rate=1" \
  -vf "noise=alls=24:allf=t+u" -frames:v "$count" -q:v 2 "$work/photos/IMG_%04d.jpg"
photos=("$work/photos"/*.jpg)
cat "${photos[@]}" >/dev/null  # warm the page cache for everyone alike
w=${size%x*} h=${size#*x}
scale=$(awk -v w="$w" -v h="$h" 'BEGIN { s = 1920 / (w > h ? w : h); print (s < 1 ? s : 1) }')
for i in 1 2 3; do
  vips resize "${photos[$((i - 1))]}" "$work/ref/$i.png" "$scale" --kernel lanczos3
done

echo "Machine : $processors processeurs ($cpus) sur $(nproc), libvips $($in vips --version | cut -d- -f2) ($($in sh -c '. /etc/os-release && echo "$PRETTY_NAME"')), sharp $(cd "$here" && node -p "require('sharp').versions.sharp + ' (libvips ' + require('sharp').versions.vips + ', ' + require('sharp').concurrency() + ' fil(s) par image)'")"
echo "Photos : $count × $size ; charge au départ : $(cut -d' ' -f1-3 /proc/loadavg)"

fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }
seconds() {
  local s e
  s=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/last.err" || { cat "$work/last.err" >&2; echo nan; return; }
  e=$(date +%s.%N)
  echo "$s $e" | awk '{ printf "%.3f\n", $2 - $1 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
# libvips threads per file for `width` files at once: plumo-cli's rule (batch/Workers.h).
threads_for() { awk -v n="$1" -v p="$processors" 'BEGIN { t = int((p + int(n / 2)) / n); print (t < 1 ? 1 : t) }'; }

quality_of() {
  case $1 in jpeg) echo 82 ;; webp) echo 80 ;; avif) echo 60 ;; esac
}
ext_of() { [ "$1" = jpeg ] && echo jpg || echo "$1"; }

plumo_side() {
  fresh
  $pin $in "$plumo" convert -j "$2" --format "$1" --quality "$(quality_of "$1")" \
    --resize fit:1920x1920 --output "$work/out" "${photos[@]}"
}
sharp_side() {
  fresh
  UV_THREADPOOL_SIZE=$2 $pin node "$here/sharp-batch.js" "$1" "$work/out" "$2" "${photos[@]}"
}
loop_side() {
  fresh
  VIPS_CONCURRENCY=$(threads_for "$2") $pin $in "$work/vips-loop" "$1" "$2" "$work/out" "${photos[@]}"
}
loop+cwebp_side() { loop_side "$1-cwebp" "$2"; }

# Mean SSIM (Y) of the first three outputs against their references; bytes of all outputs.
ssim_of() {
  local ext=$1 sum=0 i s
  for i in 1 2 3; do
    vips copy "$work/out/IMG_$(printf '%04d' "$i").$ext" "$work/dec.png" 2>/dev/null
    s=$(ffmpeg -hide_banner -i "$work/dec.png" -i "$work/ref/$i.png" \
      -lavfi "[0]format=yuv444p[a];[1]format=yuv444p[b];[a][b]ssim" -f null - 2>&1 |
      grep -o 'SSIM Y:[0-9.]*' | cut -c8-)
    sum=$(awk -v a="$sum" -v b="$s" 'BEGIN { print a + b }')
  done
  awk -v s="$sum" 'BEGIN { printf "%.4f", s / 3 }'
}
written() { du -sb "$work/out" | awk '{ printf "%.2f", $1 / 1e6 }'; }

printf '\n%-6s %5s  %-10s %8s %8s %9s   %s\n' tâche "-j" côté "médiane" "SSIM Y" "Mo écrits" "plumo-cli ÷ côté"
for task in $tasks; do
  sides=(plumo sharp loop)
  [ "$task" = webp ] && sides+=(loop+cwebp)
  for width in $widths; do
    declare -A times=() ssim=() bytes=()
    for r in $(seq "$rounds"); do
      for side in "${sides[@]}"; do
        t=$(seconds "${side}_side" "$task" "$width")
        times[$side]="${times[$side]:-} $t"
        if [ "$r" = 1 ]; then
          ssim[$side]=$(ssim_of "$(ext_of "$task")")
          bytes[$side]=$(written)
        fi
      done
    done
    declare -A med=()
    for side in "${sides[@]}"; do med[$side]=$(echo "${times[$side]}" | tr ' ' '\n' | grep -v '^$' | median); done
    for side in "${sides[@]}"; do
      printf '%-6s %5s  %-10s %7ss %8s %9s   %s\n' "$task" "$width" "$side" "${med[$side]}" \
        "${ssim[$side]}" "${bytes[$side]}" "$(ratio "${med[plumo]}" "${med[$side]}")"
    done
  done
done
echo
echo "Charge à la fin : $(cut -d' ' -f1-3 /proc/loadavg)"
echo "plumo-cli ÷ côté = temps de plumo-cli ÷ temps du côté (en dessous de 1 : plumo-cli est plus rapide)."
