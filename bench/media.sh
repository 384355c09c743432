#!/usr/bin/env bash
# Video speed and memory of the in-process path against the ffmpeg program doing the same encode
# (same size, codec, bit rate and sound), in one run on this machine. Run on demand:
#   bench/media.sh [build folder]      (default: build)
# Prints wall times (the best of RUNS, runs of the two interleaved so that a busy machine weighs
# on both alike), their ratio, and the peak memory of a GIF.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cli=$build/PlumoCLI/plumo-cli
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$cli" ] || { echo "plumo-cli introuvable dans $build" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg est nécessaire" >&2; exit 1; }

clip=$work/clip1080.mp4
ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 \
  -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p -c:a aac -ac 2 "$clip"

# Seconds of wall time, peak kilobytes and seconds of processor time of one command.
measure() {
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
  awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$work/time"
}

best() { sort -n | head -1; }

# The bit rate the in-process path asks: width x height x fps x bits per pixel (x 0.6 for HEVC).
bench_codec() {
  local codec=$1 encoder=$2 factor=$3 extra=()
  local rate
  rate=$(awk -v f="$factor" 'BEGIN { printf "%d", 1920 * 1080 * 30 * 0.08 * f }')
  [ "$codec" = hevc ] && extra=(-tag:v hvc1 -x265-params log-level=none)
  local plumo=() peer=() plumoCpu=() peerCpu=() m
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    m=$(measure "$cli" convert --output "$work/out" --video-format mp4 --codec "$codec" \
      --video-quality medium "$clip")
    plumo+=("$(cut -d' ' -f1 <<<"$m")") plumoCpu+=("$(cut -d' ' -f3 <<<"$m")")
    m=$(measure ffmpeg -hide_banner -loglevel error -nostdin -y -i "$clip" \
      -c:v "$encoder" -b:v "$rate" -pix_fmt yuv420p "${extra[@]}" \
      -c:a aac -b:a 160k -ac 2 -ar 48000 -movflags +faststart "$work/peer.mp4")
    peer+=("$(cut -d' ' -f1 <<<"$m")") peerCpu+=("$(cut -d' ' -f3 <<<"$m")")
  done
  local p f pc fc
  p=$(printf '%s\n' "${plumo[@]}" | best)
  f=$(printf '%s\n' "${peer[@]}" | best)
  pc=$(printf '%s\n' "${plumoCpu[@]}" | best)
  fc=$(printf '%s\n' "${peerCpu[@]}" | best)
  local size_p size_f
  size_p=$(stat -c %s "$work/out/clip1080.mp4")
  size_f=$(stat -c %s "$work/peer.mp4")
  awk -v c="$codec" -v p="$p" -v f="$f" -v pc="$pc" -v fc="$fc" -v sp="$size_p" -v sf="$size_f" 'BEGIN {
    printf "%-5s 1080p30 10 s: plumo %.2f s, ffmpeg %.2f s, ratio %.3f (processor time %.1f / %.1f s); sizes %d / %d bytes\n",
      c, p, f, p / f, pc, fc, sp, sf }'
}

bench_codec h264 libx264 1
bench_codec hevc libx265 0.6

# GIF: 5 s of 720p at 12 frames per second, 480 wide, against the ffmpeg program's palettegen and
# paletteuse (one palette for the clip, as Plumo makes). Best of RUNS, interleaved.
gifclip=$work/clip720.mp4
ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=5 \
  -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p "$gifclip"
plumo=() peer=()
for _ in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir "$work/out"
  plumo+=("$(measure "$cli" convert --output "$work/out" --video-format gif "$gifclip")")
  peer+=("$(measure ffmpeg -hide_banner -loglevel error -nostdin -y -i "$gifclip" \
    -vf "fps=12,scale='min(480,iw)':-2:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse" \
    -loop 0 "$work/peer.gif")")
done
read -r secs kb cpu < <(printf '%s\n' "${plumo[@]}" | best)
read -r psecs pkb pcpu < <(printf '%s\n' "${peer[@]}" | best)
awk -v s="$secs" -v k="$kb" -v c="$cpu" -v ps="$psecs" -v pk="$pkb" -v pc="$pcpu" \
  -v sp="$(stat -c %s "$work/out/clip720.gif")" -v sf="$(stat -c %s "$work/peer.gif")" 'BEGIN {
  printf "gif   720p30 5 s:   plumo %.2f s (processor %.1f s, peak %.0f MB), ffmpeg %.2f s (%.1f s, %.0f MB), ratio %.3f; sizes %d / %d bytes\n",
    s, c, k / 1024, ps, pc, pk / 1024, s / ps, sp, sf }'
rm -rf "$work/out" && mkdir "$work/out"
read -r secs kb _ < <(measure "$cli" convert --output "$work/out" --video-format poster "$clip")
awk -v s="$secs" -v k="$kb" 'BEGIN { printf "poster 1080p30:     %.2f s, peak memory %.0f MB\n", s, k / 1024 }'
