#!/usr/bin/env bash
# The history screen opened on 10 000 entries (offscreen): the goal is under 150 ms.
# Usage: bench/history.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
for n in 300 10000; do
  QT_QPA_PLATFORM=offscreen "$build/bench/plumo-history-bench" "$n"
done
