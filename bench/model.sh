#!/usr/bin/env bash
# The application model driven headless, against plumo-cli on the same files, in one run:
#   - 1000 photos (1600×1200 JPEG → JPEG q82, fit 1920, 4 at a time): total time of the model's
#     batch against `plumo-cli convert`, and the worst lateness of a 5 ms main-thread timer;
#   - `add` of 10 000 files: time and memory;
#   - stop() 3 seconds into a batch of 4 long videos: time until `running` is false.
#   bench/model.sh [BUILD_DIR]      (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
cli=$build/PlumoCLI/plumo-cli
driver=$build/bench/plumo-model-bench
count=${PLUMO_BENCH_PHOTOS:-1000}
runs=${RUNS:-5}
[ -x "$cli" ] && [ -x "$driver" ] || { echo "plumo-cli ou plumo-model-bench introuvable dans $build" >&2; exit 2; }
# The model's conversions run in plumo-worker processes, as the application's do.
export PLUMO_WORKER=$build/PlumoWorker/plumo-worker
command -v ffmpeg >/dev/null || { echo "ffmpeg est nécessaire" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-model-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos" "$work/videos"
echo "Photos d’essai : $count × 1600×1200 dans $work/photos"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=1600x1200:rate=25" \
  -vf "noise=alls=20:allf=t+u" -frames:v "$count" -q:v 3 "$work/photos/IMG_%04d.jpg"
photos=("$work/photos"/*.jpg)
cat "${photos[@]}" >/dev/null

fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }
# A file that fails (exit status 1) still gives a time; the failures are counted apart.
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null || true; e=$(date +%s.%N); echo "$s $e" | awk '{printf "%.3f", $2 - $1}'; }

width=$(( $(nproc) < 4 ? $(nproc) : 4 ))
best_cli=; best_model=; worst_stall=0; worst_idle=0; failed=0
run_cli() {
  fresh
  # The same 5 ms timer in an idle process during plumo-cli's first 4 seconds: what the loaded
  # machine alone costs a main thread.
  "$driver" idle 4 >"$work/idle" &
  local idle_pid=$!
  # At the model's width (4, never more than the processors), not the command line's default.
  c=$(seconds "$cli" convert -j "$width" --format jpeg --quality 82 --resize fit:1920x1920 --output "$work/out" "${photos[@]}")
  wait "$idle_pid" || true
  d=$(awk '{print $4}' "$work/idle")
}
run_model() {
  fresh
  local line
  line=$("$driver" batch "$work/out" "${photos[@]}" || true)
  m=$(awk '{print $6}' <<<"$line"); s=$(awk '{print $8}' <<<"$line")
  failed=$((failed + $(awk '{print $4}' <<<"$line")))
}
for ((i = 0; i < runs; i++)); do
  # Each goes first in turn, so that a machine growing busier weighs on both alike.
  if ((i % 2 == 0)); then run_cli; run_model; else run_model; run_cli; fi
  echo "  essai $((i + 1)) : plumo-cli ${c} s, modèle ${m} s ; pire retard du fil principal ${s} ms" \
    "(processus inactif pendant plumo-cli : ${d} ms)"
  best_cli=$(awk -v a="$best_cli" -v b="$c" 'BEGIN { print (a == "" || b < a) ? b : a }')
  best_model=$(awk -v a="$best_model" -v b="$m" 'BEGIN { print (a == "" || b < a) ? b : a }')
  worst_stall=$(awk -v a="$worst_stall" -v b="$s" 'BEGIN { print (b > a) ? b : a }')
  worst_idle=$(awk -v a="$worst_idle" -v b="$d" 'BEGIN { print (b > a) ? b : a }')
done
echo "Lot de $count photos (meilleur de $runs) : plumo-cli ${best_cli} s, modèle ${best_model} s," \
  "rapport modèle/cli $(awk -v a="$best_model" -v b="$best_cli" 'BEGIN { printf "%.3f", a / b }')" \
  "(but : au plus 1,05) ; fichiers en échec dans le modèle : $failed"
echo "Pire retard d’un minuteur de 5 ms sur le fil principal du modèle : ${worst_stall} ms (but : au plus 20) ;" \
  "le même dans un processus inactif pendant plumo-cli : ${worst_idle} ms"

line=$("$driver" add 10000)
echo "add de 10 000 fichiers : $(awk '{print $4}' <<<"$line") ms (but : au plus 100)," \
  "file d’attente $(awk '{print $6}' <<<"$line") Mo (but : moins de 30)"

for i in 1 2 3 4; do
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=60" \
    -f lavfi -i "sine=frequency=$((300 + 100 * i)):duration=60" -c:v libx264 -preset ultrafast \
    -c:a aac -shortest "$work/videos/long$i.mp4"
done
line=$("$driver" stop 3 "$work/videos"/*.mp4 || true)
echo "stop() pendant 4 longues vidéos : $(awk '{print $4}' <<<"$line") s jusqu’à la fin du lot" \
  "(but : au plus 1), $(awk '{print $6}' <<<"$line") en attente"
