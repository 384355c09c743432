#!/usr/bin/env bash
# Watched folders, measured in one run on this machine:
#  1. a burst of photos copied at once into a watched folder (`plumo-cli watch -j 4`, preset
#     web-webp) against `plumo-cli convert` of the same files with the same preset, 4 at a time:
#     every file converted exactly once, the watcher's peak memory, the ratio of the two times;
#  2. the start-up over a tree of many folders (until the watcher says it watches);
#  3. the CPU time the watcher uses while nothing arrives.
#   bench/watch.sh [BUILD_DIR | path/to/plumo-cli]     (default: build)
#   PLUMO_BENCH_PHOTOS (500), PLUMO_BENCH_SIZE (3000x2000), PLUMO_BENCH_FOLDERS (20000),
#   PLUMO_BENCH_IDLE seconds (60)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
target=${1:-$root/build}
if [ -f "$target" ]; then plumo=$target; else plumo=$target/PlumoCLI/plumo-cli; fi
count=${PLUMO_BENCH_PHOTOS:-500}
size=${PLUMO_BENCH_SIZE:-3000x2000}
folders=${PLUMO_BENCH_FOLDERS:-20000}
idle=${PLUMO_BENCH_IDLE:-60}
[ -x "$plumo" ] || { echo "plumo-cli introuvable : $plumo (construire d’abord)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-watch-XXXXXX")
watcher=
cleanup() { if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null || true; fi; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# Stores, settings and work folders of this run only.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/photos"

now() { date +%s.%N; }
elapsed() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.2f", e - s }'; }

# Starts `plumo-cli watch` over what watched.json holds; returns once it watches.
start_watching() {
  : >"$work/watch.out"
  : >"$work/watch.err"
  /usr/bin/time -f "%M" -o "$work/watch.mem" "$plumo" watch "$@" >"$work/watch.out" 2>"$work/watch.err" &
  timer=$!
  until grep -q Surveillance "$work/watch.err"; do
    kill -0 "$timer" 2>/dev/null || { cat "$work/watch.err" >&2; exit 1; }
    sleep 0.01
  done
  # The signals go to plumo-cli itself, not to `time` around it.
  watcher=$(pgrep -P "$timer" -x plumo-cli)
}
stop_watching() { kill -TERM "$watcher"; wait "$timer" || true; watcher=; }

echo "Photos d’essai : $count × $size"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size:rate=1" \
  -vf "noise=alls=24:allf=t+u" -frames:v "$count" -q:v 2 "$work/photos/IMG_%04d.jpg"
cat "$work/photos"/*.jpg >/dev/null

# Resident memory of plumo-cli and everything it started (workers, cwebp), in kB.
tree_rss() {
  local pids=("$1") i=0 child total=0 rss
  while [ "$i" -lt "${#pids[@]}" ]; do
    for child in $(pgrep -P "${pids[$i]}"); do pids+=("$child"); done
    i=$((i + 1))
  done
  for child in "${pids[@]}"; do
    # A process that has just ended has no resident size left.
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$child/status" 2>/dev/null || true)
    total=$((total + ${rss:-0}))
  done
  echo "$total"
}
# Samples the tree of a process every 0.2 s until it ends; its peak in kB goes to the file.
sample_peak() {
  local peak=0 rss
  echo 0 >"$2"
  while kill -0 "$1" 2>/dev/null; do
    rss=$(tree_rss "$1")
    [ "$rss" -gt "$peak" ] && echo "$rss" >"$2" && peak=$rss
    sleep 0.2
  done
}

# 1. The same files through `plumo-cli convert`, 4 at a time, and as a burst into a watched
# folder. Each side goes first in one of two rounds, so that a change of load on a shared machine
# weighs on both alike; the times are the sums of the rounds.
jobs=()
if "$plumo" convert --help 2>&1 | grep -q -- '--jobs'; then jobs=(-j 4); fi
mkdir -p "$work/in"
"$plumo" watch add "$work/in" --preset web-webp >/dev/null
convert_time=0
watch_time=0
all_once=oui

run_convert() {
  rm -rf "$work/convert"
  mkdir -p "$work/convert"
  local s e
  s=$(now)
  "$plumo" convert "${jobs[@]}" --preset web-webp --output "$work/convert" "$work/photos"/*.jpg >/dev/null &
  local converter=$!
  sample_peak "$converter" "$work/convert.peak.$1" &
  wait "$converter"
  e=$(now)
  convert_time=$(awk -v t="$convert_time" -v s="$s" -v e="$e" 'BEGIN { printf "%.2f", t + e - s }')
}

run_watch() {
  rm -rf "$work/in"
  mkdir -p "$work/in"
  start_watching -j 4
  sample_peak "$watcher" "$work/watch.peak.$1" &
  local s e
  s=$(now)
  cp "$work/photos"/*.jpg "$work/in/"
  until [ "$(wc -l <"$work/watch.out")" -ge "$count" ]; do
    kill -0 "$timer" 2>/dev/null || { cat "$work/watch.err" >&2; exit 1; }
    sleep 0.05
  done
  e=$(now)
  watch_time=$(awk -v t="$watch_time" -v s="$s" -v e="$e" 'BEGIN { printf "%.2f", t + e - s }')
  sleep 1.5  # anything converted twice would show by now
  stop_watching
  local lines outputs distinct expected named
  lines=$(wc -l <"$work/watch.out")
  outputs=$(find "$work/in/Convertis" -type f | wc -l)
  distinct=$(sed 's/ → .*//' "$work/watch.out" | sort -u | wc -l)
  expected=$(cd "$work/photos" && ls | sed 's/\.jpg$/.webp/' | sort)
  named=$(cd "$work/in/Convertis" && ls | sort)
  echo "Rafale $1 : $lines résultats, $distinct sources distinctes, $outputs fichiers dans Convertis"
  if ! { [ "$lines" -eq "$count" ] && [ "$distinct" -eq "$count" ] && [ "$outputs" -eq "$count" ] &&
    [ "$expected" = "$named" ]; }; then all_once=NON; fi
}

run_convert 1
run_watch 1
run_watch 2
run_convert 2
peak_of() { cat "$work/$1".peak.* | sort -n | tail -n 1; }
peak=$(tail -n 1 "$work/watch.mem" | awk '{ printf "%.0f", $1 / 1024 }')
echo "  chaque photo convertie une fois, sous son nom : $all_once"
echo "  plumo-cli convert : ${convert_time} s | plumo-cli watch : ${watch_time} s (depuis le début de la copie ; deux tours)"
awk -v w="$watch_time" -v c="$convert_time" 'BEGIN { printf "  rapport watch / convert : %.3f (but : 1,15 au plus)\n", w / c }'
echo "  mémoire de pointe de plumo-cli watch lui-même : ${peak} Mo"
echo "  mémoire de pointe de tous ses processus (travailleurs et cwebp compris, relevée toutes les"
echo "  0,2 s) : $(($(peak_of watch) / 1024)) Mo (but : moins de 400) ; de même pour plumo-cli convert : $(($(peak_of convert) / 1024)) Mo"

# 2. Start-up over many folders.
rm -rf "$work/data/Plumo/watched.json"
python3 - "$work/tree" "$folders" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
per = 200
for i in range(count):
    os.makedirs(os.path.join(root, "d%03d" % (i // per), "s%03d" % (i % per)), exist_ok=True)
PY
"$plumo" watch add "$work/tree" >/dev/null
s=$(now)
start_watching
e=$(now)
total=$(find "$work/tree" -type d | wc -l)
echo "Démarrage sur $total dossiers : $(elapsed "$s" "$e") s (but : moins de 2 s)"

# 3. Idle: CPU time (user + system ticks of every thread) over a quiet while.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
pid=$watcher
sleep 2
before=$(ticks "$pid")
sleep "$idle"
after=$(ticks "$pid")
awk -v t=$((after - before)) -v hz="$hz" -v d="$idle" \
  'BEGIN { printf "Au repos pendant %d s : %.2f s de processeur (but : 0)\n", d, t / hz }'
stop_watching
