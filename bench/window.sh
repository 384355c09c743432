#!/usr/bin/env bash
# The conversion screen, offscreen, in one run on this machine:
#   - 1000 files dropped on the drop zone: milliseconds until the queue is laid out and painted
#     (goal under 200 ms), then every frame of a scroll through the whole screen;
#   - a batch of photos (1600×1200 JPEG → JPEG q82, fit 1920) with the window shown, against the
#     headless model on the same files: the worst lateness of a 5 ms main-thread timer (goal
#     under 20 ms) and what the window adds to it.
#   bench/window.sh [BUILD_DIR]      (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
window=$build/bench/plumo-window-bench
model=$build/bench/plumo-model-bench
count=${PLUMO_BENCH_PHOTOS:-300}
runs=${RUNS:-3}
[ -x "$window" ] && [ -x "$model" ] || { echo "plumo-window-bench ou plumo-model-bench introuvable dans $build" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg est nécessaire" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
# Conversions run in this process unless PLUMO_WORKER names plumo-cli (as beside an installed
# plumo); both drivers run the same way.

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$work/run" && chmod 700 "$work/run"

echo "1000 fichiers déposés (hors écran, $runs essais) :"
for ((i = 0; i < runs; i++)); do
  line=$("$window" drop 1000 2>/dev/null)
  awk '{printf "  affichés en %s ms ; défilement de %s px : image médiane %s ms, pire %s ms\n", $4, $6, $10, $12}' <<<"$line"
done

mkdir -p "$work/photos"
echo "Photos d’essai : $count × 1600×1200 dans $work/photos"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=1600x1200:rate=25" \
  -vf "noise=alls=20:allf=t+u" -frames:v "$count" -q:v 3 "$work/photos/IMG_%04d.jpg"
photos=("$work/photos"/*.jpg)
cat "${photos[@]}" >/dev/null

worst_window=0; worst_model=0
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/out" && mkdir -p "$work/out"
  w=$("$window" batch "$work/out" "${photos[@]}" 2>/dev/null) || echo "  (la fenêtre : des fichiers ont échoué)" >&2
  rm -rf "$work/out" && mkdir -p "$work/out"
  m=$("$model" batch "$work/out" "${photos[@]}" 2>/dev/null) || echo "  (le modèle : des fichiers ont échoué)" >&2
  ws=$(awk '{print $8}' <<<"$w"); ms=$(awk '{print $8}' <<<"$m")
  echo "  essai $((i + 1)) : fenêtre $(awk '{print $6}' <<<"$w") s, pire retard ${ws} ms ; modèle seul $(awk '{print $6}' <<<"$m") s, pire retard ${ms} ms"
  worst_window=$(awk -v a="$worst_window" -v b="$ws" 'BEGIN { print (b > a) ? b : a }')
  worst_model=$(awk -v a="$worst_model" -v b="$ms" 'BEGIN { print (b > a) ? b : a }')
done
echo "Pire retard du fil principal pendant le lot : fenêtre ${worst_window} ms (but < 20), modèle seul ${worst_model} ms"
