#!/usr/bin/env bash
# Batch speed against the tools people use instead, in one run on this machine:
# 20 photos of 12 megapixels (JPEG), 4 files at a time for every tool.
#   JPEG quality 82, fit 1920 | WebP quality 80, fit 1920 | AVIF quality 60, full size
# Prints each tool's time and its ratio to Plumo's (above 1: Plumo is faster).
#   bench/batch.sh [BUILD_DIR | path/to/plumo-cli]     (default: build)
# Installs ImageMagick (apt) and sharp (npm, into bench/node_modules) when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
target=${1:-$root/build}
if [ -f "$target" ]; then plumo=$target; else plumo=$target/PlumoCLI/plumo-cli; fi
workers=4
count=${PLUMO_BENCH_PHOTOS:-20}

[ -x "$plumo" ] || { echo "plumo-cli introuvable : $plumo (construire d’abord)" >&2; exit 2; }

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# ImageMagick: the Debian package, called by its full path so that no stand-in shadows it.
if [ ! -x /usr/bin/convert-im6.q16 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends imagemagick >/dev/null
fi
magick=/usr/bin/convert-im6.q16
# sharp, with its own libvips.
if [ ! -d "$here/node_modules/sharp" ]; then
  (cd "$here" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"
echo "Photos d’essai : $count × 4000×3000 dans $work/photos"
# Test pattern with film grain, so the encoders see photo-like detail rather than flat colour.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=4000x3000:rate=1" \
  -vf "noise=alls=24:allf=t+u" -frames:v "$count" -q:v 2 "$work/photos/IMG_%04d.jpg"
photos=("$work/photos"/*.jpg)
cat "${photos[@]}" >/dev/null  # warm the page cache for everyone alike

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>"$work/last.err" || { cat "$work/last.err" >&2; echo "nan"; return; }; e=$(date +%s.%N); echo "$s $e" | awk '{printf "%.2f", $2 - $1}'; }

fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; echo "$work/out"; }

plumo_task() {
  local out; out=$(fresh)
  case $1 in
    jpeg) "$plumo" convert --format jpeg --quality 82 --resize fit:1920x1920 --output "$out" "${photos[@]}" ;;
    webp) "$plumo" convert --format webp --quality 80 --resize fit:1920x1920 --output "$out" "${photos[@]}" ;;
    avif) "$plumo" convert --format avif --quality 60 --output "$out" "${photos[@]}" ;;
  esac
}

vips_task() {
  local out; out=$(fresh)
  case $1 in
    jpeg) printf '%s\n' "${photos[@]}" | xargs -P "$workers" -I{} sh -c 'vips thumbnail "$1" "$2/$(basename "$1" .jpg).jpg[Q=82]" 1920' _ {} "$out" ;;
    webp) printf '%s\n' "${photos[@]}" | xargs -P "$workers" -I{} sh -c 'vips thumbnail "$1" "$2/$(basename "$1" .jpg).webp[Q=80]" 1920' _ {} "$out" ;;
    avif) printf '%s\n' "${photos[@]}" | xargs -P "$workers" -I{} sh -c 'vips copy "$1" "$2/$(basename "$1" .jpg).avif[Q=60,effort=2]"' _ {} "$out" ;;
  esac
}

magick_task() {
  local out; out=$(fresh)
  case $1 in
    jpeg) printf '%s\n' "${photos[@]}" | xargs -P "$workers" -I{} sh -c '"$0" "$1" -auto-orient -filter Lanczos -resize 1920x1920 -quality 82 "$2/$(basename "$1" .jpg).jpg"' "$magick" {} "$out" ;;
    webp) printf '%s\n' "${photos[@]}" | xargs -P "$workers" -I{} sh -c '"$0" "$1" -auto-orient -filter Lanczos -resize 1920x1920 -quality 80 "$2/$(basename "$1" .jpg).webp"' "$magick" {} "$out" ;;
    avif) printf '%s\n' "${photos[@]}" | xargs -P "$workers" -I{} sh -c '"$0" "$1" -auto-orient -quality 60 "$2/$(basename "$1" .jpg).avif"' "$magick" {} "$out" ;;
  esac
}

sharp_task() {
  local out; out=$(fresh)
  node "$here/sharp-batch.js" "$1" "$out" "$workers" "${photos[@]}"
}

written() { du -sb "$work/out" | awk '{printf "%.1f", $1 / 1e6}'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }

printf '\n%8s %8s %8s %8s   %10s %8s %11s   %s\n' "Plumo" "vips" "IM" "sharp" "vips/Plumo" "IM/Plumo" "sharp/Plumo" "tâche"
for task in jpeg webp avif; do
  case $task in
    jpeg) label="JPEG q82, fit 1920" ;;
    webp) label="WebP q80, fit 1920" ;;
    avif) label="AVIF q60, taille d’origine" ;;
  esac
  p=$(seconds plumo_task $task); pb=$(written)
  v=$(seconds vips_task $task); vb=$(written)
  m=$(seconds magick_task $task); mb=$(written)
  s=$(seconds sharp_task $task); sb=$(written)
  printf '%7ss %7ss %7ss %7ss   %10s %8s %11s   %s\n' "$p" "$v" "$m" "$s" \
    "$(ratio "$v" "$p")" "$(ratio "$m" "$p")" "$(ratio "$s" "$p")" "$label"
  # What each wrote, so that a fast row with much larger files is seen as such.
  printf '%7sM %7sM %7sM %7sM   %s\n' "$pb" "$vb" "$mb" "$sb" "écrit au total"
done
echo
echo "Rapport = temps de l’outil ÷ temps de Plumo (au-dessus de 1 : Plumo est plus rapide)."
