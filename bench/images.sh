#!/usr/bin/env bash
# Image conversion speed and memory: plumo-cli against the vips command line doing the same
# work (decode, encode at the same quality), in the same run on the same files.
# Usage: bench/images.sh [BUILD_DIR] [COUNT]   (default build, 4 photos of 12 megapixels)
set -euo pipefail

build=${1:-build}
count=${2:-4}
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

now() { date +%s.%N; }

# vips_cmd FORMAT IN OUT: the same encode through libvips' own command line.
vips_cmd() {
  case $1 in
    jpeg) vips jpegsave "$2" "$3" --Q 80 ;;
    png)  vips pngsave "$2" "$3" ;;
    webp) vips webpsave "$2" "$3" --Q 80 ;;
    heic) vips heifsave "$2" "$3" --Q 80 --compression hevc ;;
    avif) vips heifsave "$2" "$3" --Q 80 --compression av1 ;;
  esac
}

printf '%-5s %10s %10s %7s %12s\n' format "plumo (s)" "vips (s)" ratio "pic (Mo)"
for format in jpeg png webp heic avif; do
  ext=$format; [ "$format" = jpeg ] && ext=jpg
  rm -rf "$work/p" "$work/v"; mkdir -p "$work/p" "$work/v"

  t0=$(now)
  for f in "$work"/src/*.jpg; do vips_cmd "$format" "$f" "$work/v/$(basename "${f%.jpg}").$ext"; done
  t1=$(now)
  "$cli" convert --format "$format" --quality 80 --output "$work/p" "$work"/src/*.jpg >/dev/null
  t2=$(now)

  rm -rf "$work/m"; mkdir -p "$work/m"
  peak=$( { /usr/bin/time -v "$cli" convert --format "$format" --output "$work/m" "$work/src/photo1.jpg" >/dev/null; } 2>&1 |
          awk '/Maximum resident/ {print $6}')
  plumo=$(echo "$t2 - $t1" | bc -l)
  lib=$(echo "$t1 - $t0" | bc -l)
  printf '%-5s %10.2f %10.2f %7.2f %12.0f\n' "$format" "$plumo" "$lib" "$(echo "$plumo / $lib" | bc -l)" \
    "$(echo "$peak / 1024" | bc -l)"
done
