#!/usr/bin/env bash
# Image conversion speed and memory: plumo-cli against the vips command line doing the same
# work (decode, encode at the same quality), in the same run on the same files.
# Usage: bench/images.sh [BUILD_DIR] [COUNT]   (default build, 8 photos of 12 megapixels)
set -euo pipefail

build=${1:-build}
count=${2:-8}
cli=$(realpath "$build/PlumoCLI/plumo-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/src"

echo "Photos : $count x 4000x3000 JPEG (Q 90), dossier $work"
for i in $(seq 1 "$count"); do
  # Smooth shapes plus grain: compresses like a photo, not like noise or a flat fill.
  vips sines "$work/s.v" 4000 3000 --hfreq $((i + 1)) --vfreq 2
  vips linear "$work/s.v" "$work/l.v" 90 128
  vips gaussnoise "$work/n.v" 4000 3000 --sigma 10 --mean 0
  vips add "$work/l.v" "$work/n.v" "$work/a.v"
  vips cast "$work/a.v" "$work/g.v" uchar
  vips rot "$work/g.v" "$work/r.v" d180
  vips bandjoin "$work/g.v $work/r.v $work/g.v" "$work/c.v"
  vips copy "$work/c.v" "$work/c2.v" --interpretation srgb
  vips jpegsave "$work/c2.v" "$work/src/photo$i.jpg" --Q 90
done
rm -f "$work"/*.v
exiftool -q -overwrite_original -Make=Bench -GPSLatitude=45 -GPSLatitudeRef=N -XMP-dc:Title=bench "$work"/src/*.jpg

# timed OUT CMD...: wall-clock and CPU seconds (user + system) of CMD into OUT.
timed() {
  local out=$1; shift
  /usr/bin/time -o "$out" -f '%e %U %S' "$@" >/dev/null
}

# vips_all FORMAT DIR: the same encodes through libvips' own command line, one process per file
# (it has no batch mode), four at a time, as plumo-cli converts a batch.
vips_one() {
  local format=$1 dir=$2 f=$3 base
  base="$dir/$(basename "${f%.jpg}")"
  case $format in
    jpeg) vips jpegsave "$f" "$base.jpg" --Q 80 --optimize-coding ;;
    png)  vips pngsave "$f" "$base.png" ;;
    webp) vips webpsave "$f" "$base.webp" --Q 80 ;;
    heic) vips heifsave "$f" "$base.heic" --Q 80 --compression hevc ;;
    avif) vips heifsave "$f" "$base.avif" --Q 80 --compression av1 --effort 2 ;;
  esac
}
vips_all() {
  printf '%s\n' "$work"/src/*.jpg | xargs -P 4 -I{} bash -c 'vips_one "$0" "$1" "$2"' "$1" "$2" {}
}
# plumo_all FORMAT DIR: one plumo-cli batch, four files at a time as the vips side.
plumo_all() {
  "$cli" convert -j 4 --format "$1" --quality 80 --output "$2" "$work"/src/*.jpg >/dev/null
}
export -f vips_one vips_all plumo_all
export work cli

printf '%-5s %9s %9s %7s   %9s %9s %7s   %9s %9s\n' format "plumo s" "vips s" ratio \
  "plumo cpu" "vips cpu" ratio "pic plumo" "pic vips"
for format in jpeg png webp heic avif; do
  rm -rf "$work/p" "$work/v" "$work/m"; mkdir -p "$work/p" "$work/v" "$work/m"
  timed "$work/tv" bash -c "vips_all $format '$work/v'"
  timed "$work/tp" bash -c "plumo_all $format '$work/p'"
  read -r vw vu vs < "$work/tv"
  read -r pw pu ps < "$work/tp"

  # Peak memory of one 12-megapixel conversion, each way.
  /usr/bin/time -o "$work/mp" -f '%M' "$cli" convert --format "$format" --output "$work/m" "$work/src/photo1.jpg" >/dev/null
  ext=$format; [ "$format" = jpeg ] && ext=jpg
  case $format in
    jpeg) /usr/bin/time -o "$work/mv" -f '%M' vips jpegsave "$work/src/photo1.jpg" "$work/m/v.jpg" --Q 80 --optimize-coding ;;
    png)  /usr/bin/time -o "$work/mv" -f '%M' vips pngsave "$work/src/photo1.jpg" "$work/m/v.png" ;;
    webp) /usr/bin/time -o "$work/mv" -f '%M' vips webpsave "$work/src/photo1.jpg" "$work/m/v.webp" --Q 80 ;;
    heic) /usr/bin/time -o "$work/mv" -f '%M' vips heifsave "$work/src/photo1.jpg" "$work/m/v.heic" --Q 80 --compression hevc ;;
    avif) /usr/bin/time -o "$work/mv" -f '%M' vips heifsave "$work/src/photo1.jpg" "$work/m/v.avif" --Q 80 --compression av1 --effort 2 ;;
  esac
  printf '%-5s %9.2f %9.2f %7.2f   %9.2f %9.2f %7.2f   %6.0f Mo %6.0f Mo\n' "$format" "$pw" "$vw" \
    "$(echo "$pw / $vw" | bc -l)" "$(echo "$pu + $ps" | bc -l)" "$(echo "$vu + $vs" | bc -l)" \
    "$(echo "($pu + $ps) / ($vu + $vs)" | bc -l)" "$(echo "$(cat "$work/mp") / 1024" | bc -l)" \
    "$(echo "$(cat "$work/mv") / 1024" | bc -l)"
done
