#!/usr/bin/env bash
# One small photo (800x600 JPEG) through plumo-cli, start to end, against the vips command
# copying it, in one run: each round runs every command once, in turn, pinned to the same
# processors, so that a busy machine weighs on all of them alike. Prints the median of each, and
# its ratio to `vips copy` writing the same format (below 1.1 is the goal).
#   bench/one-photo.sh [BUILD_DIR | path/to/plumo-cli] [OTHER plumo-cli to compare]
#   PLUMO_BENCH_ROUNDS=30 PLUMO_BENCH_CPUS=4-7
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
program() {
  if [ -f "$1" ]; then echo "$1"; else echo "$1/PlumoCLI/plumo-cli"; fi
}
plumo=$(program "${1:-$root/build}")
other=${2:+$(program "$2")}
for p in "$plumo" ${other:+"$other"}; do
  [ -x "$p" ] || { echo "plumo-cli introuvable : $p (construire d’abord)" >&2; exit 2; }
done
rounds=${PLUMO_BENCH_ROUNDS:-30}
cpus=${PLUMO_BENCH_CPUS:-4-7}

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-one-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/out"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=800x600" -frames:v 1 -q:v 2 \
  "$work/small.jpg"

# name, then the command; each writes into the emptied $work/out.
commands=(
  "vips copy" "vips copy $work/small.jpg $work/out/small.jpg"
  "vips copy → WebP" "vips copy $work/small.jpg $work/out/small.webp"
  "plumo-cli (WebP, défaut)" "$plumo convert --output $work/out $work/small.jpg"
  "plumo-cli -f jpeg" "$plumo convert -f jpeg --output $work/out $work/small.jpg"
  "plumo-cli --version" "$plumo --version"
)
if [ -n "$other" ]; then
  commands+=(
    "autre plumo-cli (WebP)" "$other convert --output $work/out $work/small.jpg"
    "autre plumo-cli -f jpeg" "$other convert -f jpeg --output $work/out $work/small.jpg"
  )
fi

load=$(cut -d' ' -f1-3 /proc/loadavg)
taskset -c "$cpus" python3 - "$rounds" "$work/out" "${commands[@]}" <<'EOF'
import os, shlex, shutil, statistics, subprocess, sys, time
rounds, out, rest = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
names, argvs = rest[0::2], [shlex.split(c) for c in rest[1::2]]
times = {n: [] for n in names}
def once(argv):
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000
for argv in argvs:  # one warm-up each: the files in the page cache
    once(argv)
for _ in range(rounds):
    for name, argv in zip(names, argvs):
        times[name].append(once(argv))
jpeg, webp = (statistics.median(times[n]) for n in names[:2])
for name in names:
    m = statistics.median(times[name])
    # Each against vips writing the same format; --version against the JPEG copy.
    peer, of = (webp, "WebP") if "WebP" in name else (jpeg, "JPEG")
    print(f"  {m:6.1f} ms  ×{m / peer:4.2f} (÷ vips copy {of})  {name}")
EOF
echo "(médianes de $rounds tours alternés, processeurs $cpus ; charge au départ : $load, à la fin : $(cut -d' ' -f1-3 /proc/loadavg))"
