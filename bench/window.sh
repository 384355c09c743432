#!/usr/bin/env bash
# The conversion screen, offscreen, in one run on this machine:
#   - 1000 files dropped on the drop zone: milliseconds until the queue is laid out and painted
#     (goal under 200 ms), then every frame of a scroll through the whole screen;
#   - a tree of 10 000 files dropped: until all are queued, the worst lateness of a 5 ms
#     main-thread timer (goal under 20 ms);
#   - a batch of photos (1600×1200 JPEG → JPEG q82, fit 1920), one in 20 damaged so that its row
#     fails and grows, with the window shown, against the headless model on the same files: the
#     worst and median of the runs' worst lateness of that timer (goal under 20 ms).
#   bench/window.sh [BUILD_DIR]      (default: build)
# On a shared machine pin it, e.g. `taskset -c 2-7 bench/window.sh build-ci`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
window=$build/bench/plumo-window-bench
model=$build/bench/plumo-model-bench
count=${PLUMO_BENCH_PHOTOS:-1000}
runs=${RUNS:-3}
[ -x "$window" ] && [ -x "$model" ] || { echo "plumo-window-bench ou plumo-model-bench introuvable dans $build" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg est nécessaire" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
# Conversions run in plumo-worker processes, as the application's do.
export PLUMO_WORKER=$build/PlumoWorker/plumo-worker

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$work/run" && chmod 700 "$work/run"

echo "1000 fichiers déposés (hors écran, $runs essais) :"
for ((i = 0; i < runs; i++)); do
  line=$("$window" drop 1000 2>/dev/null)
  awk '{printf "  affichés en %s ms ; défilement de %s px : image médiane %s ms, pire %s ms\n", $4, $6, $10, $12}' <<<"$line"
done

echo "Arbre de 10 000 fichiers déposé ($runs essais) :"
for ((i = 0; i < runs; i++)); do
  line=$("$window" tree 10000 2>/dev/null) || echo "  (l’arbre n’a pas été mis en file en entier)" >&2
  awk '{printf "  en file en %s ms ; pire retard du fil principal %s ms\n", $8, $10}' <<<"$line"
done

mkdir -p "$work/photos"
echo "Photos d’essai : $count × 1600×1200 dans $work/photos"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=1600x1200:rate=25" \
  -vf "noise=alls=20:allf=t+u" -frames:v "$count" -q:v 3 "$work/photos/IMG_%04d.jpg"
# One in 20 damaged: a JPEG's headers, then noise.
for ((i = 10; i <= count; i += 20)); do
  f=$(printf "$work/photos/IMG_%04d.jpg" "$i")
  { head -c 3000 "$f"; head -c 20000 /dev/urandom; } >"$f.tmp" && mv "$f.tmp" "$f"
done
photos=("$work/photos"/*.jpg)
cat "${photos[@]}" >/dev/null

stalls_window=(); stalls_model=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/out" && mkdir -p "$work/out"
  w=$("$window" batch "$work/out" "${photos[@]}" 2>/dev/null) || true
  rm -rf "$work/out" && mkdir -p "$work/out"
  m=$("$model" batch "$work/out" "${photos[@]}" 2>/dev/null) || true
  ws=$(awk '{print $8}' <<<"$w"); ms=$(awk '{print $8}' <<<"$m")
  stalls_window+=("$ws"); stalls_model+=("$ms")
  echo "  essai $((i + 1)) : fenêtre $(awk '{print $6}' <<<"$w") s, $(awk '{print $4}' <<<"$w") en échec," \
    "pire retard ${ws} ms ; modèle seul $(awk '{print $6}' <<<"$m") s, pire retard ${ms} ms ; charge $(cut -d' ' -f1 /proc/loadavg)"
done
summary() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "pire %s ms, médiane %s ms", v[NR], v[int((NR + 1) / 2)] }'; }
echo "Retard du fil principal pendant le lot : fenêtre $(summary "${stalls_window[@]}") (but < 20) ;" \
  "modèle seul $(summary "${stalls_model[@]}")"
