#!/usr/bin/env bash
# The window, on Xvfb, in one run on this machine:
#  1. exec to the first mapped window, plumo against Debian's Qt converter (converseen), runs
#     alternated, each window looked for every 10 ms; medians and their ratio;
#  2. `plumo FILE` handing a file to the running window (hyperfine), goal under 150 ms;
#  3. the idle window: CPU used over 10 s and resident memory, goals 0 and under 120 MB.
#   bench/app.sh [BUILD_DIR | path/to/plumo]     (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
target=${1:-$root/build}
if [ -f "$target" ]; then plumo=$target; else plumo=$target/Plumo/app/plumo; fi
runs=${PLUMO_BENCH_RUNS:-15}
[ -x "$plumo" ] || { echo "plumo introuvable : $plumo (construire d’abord)" >&2; exit 2; }
for tool in Xvfb xdotool converseen hyperfine dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "$tool manque (bash scripts/install-deps)" >&2; exit 2; }
done

if [ -z "${PLUMO_BENCH_INSIDE:-}" ]; then
  # A private display and session bus, and a home of its own so that no store is read.
  work=$(mktemp -d "${TMPDIR:-/tmp}/bench-app-XXXXXX")
  trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do xdotool getdisplaygeometry --display "$display" >/dev/null 2>&1 && break; sleep 0.05; done
  mkdir -p "$work/home/.config" "$work/run"
  chmod 700 "$work/run"
  env DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
    PLUMO_BENCH_INSIDE="$work" dbus-run-session -- bash "$0" "$plumo"
  exit
fi
work=$PLUMO_BENCH_INSIDE
plumo=$1

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Milliseconds from exec to a viewable window of the process, polling every 10 ms.
first_window() {
  local start pid end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    sleep 0.01
    if ! kill -0 "$pid" 2>/dev/null; then echo "fail"; return; fi
  done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

plumo_times=(); converseen_times=()
first_window "$plumo" >/dev/null; first_window converseen >/dev/null  # warm the caches
for _ in $(seq "$runs"); do
  plumo_times+=("$(first_window "$plumo")")
  converseen_times+=("$(first_window converseen)")
done
p=$(printf '%s\n' "${plumo_times[@]}" | median)
c=$(printf '%s\n' "${converseen_times[@]}" | median)
echo "Premier affichage (médiane de $runs, Xvfb, sondé toutes les 10 ms) :"
echo "  plumo       ${p} ms   [${plumo_times[*]}]"
echo "  converseen  ${c} ms   [${converseen_times[*]}]"
echo "  rapport converseen / plumo : $(echo "scale=2; $c / $p" | bc)"

# The running window, for the hand-over and the idle measures.
mkdir -p "$work/photos"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=640x480 -frames:v 1 "$work/photos/a.jpg"
"$plumo" >/dev/null 2>&1 &
running=$!
until xdotool search --onlyvisible --pid "$running" >/dev/null 2>&1; do sleep 0.01; done
echo "Passage d’un fichier à la fenêtre ouverte (plumo FICHIER) :"
hyperfine --style basic --warmup 3 --runs 30 "$plumo $work/photos/a.jpg" 2>&1 | grep -E "Time|Range"
kill -0 "$running" || { echo "la fenêtre s’est fermée" >&2; exit 1; }

sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$running/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$running/status")
hz=$(getconf CLK_TCK)
echo "Fenêtre au repos, un fichier dans la liste :"
echo "  processeur sur 10 s : $(echo "scale=3; ($after - $before) / $hz" | bc) s"
echo "  mémoire résidente   : $((rss / 1024)) Mo"
kill "$running"; wait "$running" 2>/dev/null || true
