#!/usr/bin/env bash
# The cost of converting in worker processes, measured side by side in one run (never in ctest):
#   1. 20 photos of 12 megapixels, fit 1920 (JPEG q82, WebP q80, AVIF q60): in process
#      (PLUMO_WORKER=off) against workers, and against another plumo-cli when BASELINE is given
#      (as it is, and with VIPS_NOVECTOR=1);
#   2. the pool's overhead per item: 200 tiny PNGs, one at a time (taskset on one processor);
#   3. one small photo through plumo-cli, start to end, against `vips copy`;
#   4. memory: the peak of a 1000-photo batch against a 20-photo batch (whole process tree), and
#      every file accounted for.
# Rounds alternate the sides, and each figure is the median of its rounds.
#   bench/workers.sh [BUILD_DIR]        ROUNDS=5  BASELINE=/path/to/older/plumo-cli  ONLY=1,2,3,4
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli=$(realpath "$build/PlumoCLI/plumo-cli")
rounds=${ROUNDS:-5}
only=${ONLY:-1,2,3,4}
baseline=${BASELINE:-}
peak="python3 $here/peak.py"
[ -x "$cli" ] || { echo "plumo-cli introuvable : $cli" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-workers-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/photos" "$work/out"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$s $e" | awk '{ printf "%.3f\n", $2 - $1 }'; }
fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }
wants() { [[ ",$only," == *",$1,"* ]]; }

# The sides: a label and the command prefix that runs plumo-cli that way.
sides=("workers|env $cli" "in-process|env PLUMO_WORKER=off $cli")
# The older plumo-cli as it ran, and with libvips' vector code off everywhere (as in-process
# conversions have it on libvips < 8.15): what the workers cost and what the vector code is worth,
# apart.
[ -n "$baseline" ] && sides+=("baseline|env $baseline" "base-novec|env VIPS_NOVECTOR=1 $baseline")

echo "Machine : $(nproc) processeurs, charge $(cut -d' ' -f1-3 /proc/loadavg), noyau $(uname -r)"

if wants 1 || wants 4; then
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=4000x3000:rate=1" \
    -vf "noise=alls=24:allf=t+u" -frames:v 20 -q:v 2 "$work/photos/IMG_%04d.jpg"
  cat "$work"/photos/*.jpg >/dev/null
fi

if wants 1; then
  echo
  echo "1. 20 photos 12 Mpx, fit 1920 (médiane de $rounds tours : secondes écoulées / secondes de processeur, tout l’arbre)"
  printf '%-6s' "" ; for side in "${sides[@]}"; do printf '%16s' "${side%%|*}"; done; echo "   workers/in-process (écoulé, processeur)"
  for task in jpeg webp avif; do
    case $task in
      jpeg) opts="--format jpeg --quality 82" ;;
      webp) opts="--format webp --quality 80" ;;
      avif) opts="--format avif --quality 60" ;;
    esac
    declare -A walls=() cpus=()
    for r in $(seq "$rounds"); do
      for side in "${sides[@]}"; do
        fresh
        # shellcheck disable=SC2086
        /usr/bin/time -o "$work/t" -f '%e %U %S' ${side#*|} convert $opts --resize fit:1920x1920 --output "$work/out" "$work"/photos/*.jpg >/dev/null 2>&1 || true
        [ "$(ls "$work/out" | wc -l)" -eq 20 ] || echo "  ! ${side%%|*} : $(ls "$work/out" | wc -l) fichiers sur 20" >&2
        read -r e u s < "$work/t"
        walls[${side%%|*}]+="$e "
        cpus[${side%%|*}]+="$(echo "$u + $s" | bc -l) "
      done
    done
    printf '%-6s' "$task"
    for side in "${sides[@]}"; do
      w=$(tr ' ' '\n' <<<"${walls[${side%%|*}]}" | grep . | median)
      c=$(tr ' ' '\n' <<<"${cpus[${side%%|*}]}" | grep . | median)
      printf '%16s' "$(printf '%.2f / %.2f' "$w" "$c")"
    done
    ww=$(tr ' ' '\n' <<<"${walls[workers]}" | grep . | median)
    wi=$(tr ' ' '\n' <<<"${walls[in-process]}" | grep . | median)
    cw=$(tr ' ' '\n' <<<"${cpus[workers]}" | grep . | median)
    ci=$(tr ' ' '\n' <<<"${cpus[in-process]}" | grep . | median)
    awk -v a="$ww" -v b="$wi" -v c="$cw" -v d="$ci" 'BEGIN { printf "   %+.1f %%, %+.1f %%\n", (a / b - 1) * 100, (c / d - 1) * 100 }'
    unset walls cpus
  done
fi

if wants 2; then
  echo
  echo "2. Coût du pool par fichier : 200 PNG de 16×16, un à la fois (un processeur)"
  mkdir -p "$work/tiny"
  vips black "$work/t.v" 16 16 --bands 3
  for i in $(seq -w 1 200); do vips copy "$work/t.v" "$work/tiny/t$i.png"; done
  declare -A tiny=()
  for r in $(seq "$rounds"); do
    for side in "workers|env $cli" "in-process|env PLUMO_WORKER=off $cli"; do
      fresh
      # shellcheck disable=SC2086
      t=$(seconds taskset -c 0 ${side#*|} convert --format jpeg --output "$work/out" "$work"/tiny/*.png)
      tiny[${side%%|*}]+="$t "
    done
  done
  w=$(tr ' ' '\n' <<<"${tiny[workers]}" | grep . | median)
  i=$(tr ' ' '\n' <<<"${tiny[in-process]}" | grep . | median)
  awk -v w="$w" -v i="$i" 'BEGIN { printf "   workers %.3f s, in-process %.3f s : %.2f ms de plus par fichier\n", w, i, (w - i) * 1000 / 200 }'
fi

if wants 3; then
  echo
  echo "3. Une petite photo (1600×1200 JPEG vers JPEG), du lancement à la fin"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1600x1200" -frames:v 1 -q:v 2 "$work/small.jpg"
  # Interleaved (one run of each in turn), so that the machine's load drifts alike for all.
  python3 - "$work" "$cli" "$baseline" "$((rounds * 12))" <<'EOF'
import os, shutil, statistics, subprocess, sys, time
work, cli, baseline, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
out, small = f"{work}/out", f"{work}/small.jpg"
sides = [("workers", [cli, "convert", "--format", "jpeg", "--output", out, small], {}),
         ("in-process", [cli, "convert", "--format", "jpeg", "--output", out, small], {"PLUMO_WORKER": "off"}),
         ("vips copy", ["vips", "copy", small, f"{out}/v.jpg"], {})]
if baseline:
    sides.append(("baseline", [baseline, "convert", "--format", "jpeg", "--output", out, small], {}))
times = {name: [] for name, _, _ in sides}
for k in range(runs + 3):
    for name, command, extra in sides:
        shutil.rmtree(out, ignore_errors=True); os.makedirs(out)
        env = dict(os.environ, **extra)
        start = time.monotonic()
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if k >= 3:  # the first rounds only warm the caches
            times[name].append(time.monotonic() - start)
for name, t in times.items():
    print(f"   {name:12s} médiane {statistics.median(t)*1000:6.1f} ms   min {min(t)*1000:6.1f} ms   ({len(t)} lancements)")
EOF
fi

if wants 4; then
  echo
  echo "4. Mémoire : 1000 photos contre 20 (fit 1920, JPEG q82 ; RSS et PSS de tout l’arbre, Mo)"
  mkdir -p "$work/many"
  for i in $(seq -w 1 1000); do ln "$work/photos/IMG_00$(printf '%02d' $(( (10#$i - 1) % 20 + 1 ))).jpg" "$work/many/P$i.jpg"; done
  printf '   %-12s %8s %10s %10s %10s %12s\n' côté photos secondes "RSS pic" "PSS pic" "+ gros proc."
  for side in "workers|env $cli" "in-process|env PLUMO_WORKER=off $cli"; do
    for set in photos many; do
      files=("$work/$set"/*.jpg)
      # A short batch peaks for a moment: the highest of three runs, sampled every 5 ms.
      tries=3; [ "$set" = many ] && tries=1
      best="0 0 0 0 0"
      for t in $(seq "$tries"); do
        fresh
        # shellcheck disable=SC2086
        got=$($peak --interval 0.005 -- ${side#*|} convert --format jpeg --quality 82 --resize fit:1920x1920 --output "$work/out" "${files[@]}")
        best=$(printf '%s\n%s\n' "$best" "$got" | sort -k3 -n | tail -1)
      done
      read -r wall rss pss one rc <<<"$best"
      made=$(ls "$work/out" | wc -l)
      printf '   %-12s %8s %10s %10s %10s %12s   %s\n' "${side%%|*}" "${#files[@]}" "$wall" "$rss" "$pss" "$one" \
        "$([ "$made" -eq "${#files[@]}" ] && echo "tous convertis" || echo "$made sur ${#files[@]} !")"
    done
  done
fi
