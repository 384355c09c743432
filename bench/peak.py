#!/usr/bin/env python3
"""Runs a command and follows its whole process tree (workers, zygote, cwebp, ffmpeg):
prints the wall time, the peak of the tree's summed resident memory (RSS, which counts shared
library pages once per process) and of its summed proportional memory (PSS, which shares them
out), and the largest single process.
Usage: peak.py [--interval SECONDS] -- COMMAND..."""
import os, subprocess, sys, time

def children(pid):
    out = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                out += [int(p) for p in f.read().split()]
    except OSError:
        pass
    return out

def tree(root):
    seen, todo = [], [root]
    while todo:
        p = todo.pop()
        seen.append(p)
        todo += children(p)
    return seen

def memory(pid):
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss

def main():
    args = sys.argv[1:]
    interval = 0.02
    if args and args[0] == "--interval":
        interval = float(args[1]); args = args[2:]
    if args and args[0] == "--":
        args = args[1:]
    start = time.monotonic()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    peak_rss = peak_pss = peak_one = 0
    while child.poll() is None:
        total_rss = total_pss = 0
        for p in tree(child.pid):
            rss, pss = memory(p)
            total_rss += rss; total_pss += pss
            peak_one = max(peak_one, rss)
        peak_rss = max(peak_rss, total_rss); peak_pss = max(peak_pss, total_pss)
        time.sleep(interval)
    wall = time.monotonic() - start
    print(f"{wall:.2f} {peak_rss / 1024:.0f} {peak_pss / 1024:.0f} {peak_one / 1024:.0f} {child.returncode}")

main()
