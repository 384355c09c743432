#!/usr/bin/env bash
# Bytes saved by optimized Huffman tables (libvips optimize_coding) on the same pixels: 20 photos
# of 12 megapixels made as bench/images.sh makes them, each written at quality 80 with and without,
# full size and at fit 1920 (Lanczos). Prints the totals and the saving.
# Usage: bench/jpeg-huffman.sh [COUNT]
set -euo pipefail

count=${1:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for i in $(seq 1 "$count"); do
  vips sines s.v 4000 3000 --hfreq $((i + 1)) --vfreq 2
  vips linear s.v l.v 90 128
  vips gaussnoise n.v 4000 3000 --sigma 10 --mean 0
  vips add l.v n.v a.v
  vips cast a.v g.v uchar
  vips rot g.v r.v d180
  vips bandjoin "g.v r.v g.v" c.v
  vips copy c.v c2.v --interpretation srgb
  vips jpegsave c2.v "photo$i.jpg" --Q 90
done

plain_full=0 opt_full=0 plain_fit=0 opt_fit=0
for i in $(seq 1 "$count"); do
  vips copy "photo$i.jpg" full.v
  vips resize full.v fit.v 0.48 --kernel lanczos3
  for size in full fit; do
    vips jpegsave "$size.v" plain.jpg --Q 80
    vips jpegsave "$size.v" opt.jpg --Q 80 --optimize-coding
    eval "plain_$size=\$((plain_$size + $(stat -c %s plain.jpg)))"
    eval "opt_$size=\$((opt_$size + $(stat -c %s opt.jpg)))"
  done
done
for size in full fit; do
  eval "p=\$plain_$size o=\$opt_$size"
  echo "$size : $p -> $o octets, $(echo "scale=1; 100 - 100 * $o / $p" | bc) % de moins"
done
