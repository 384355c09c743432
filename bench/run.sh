#!/usr/bin/env bash
# Every benchmark, on demand (never part of the test suite). Usage: bench/run.sh [BUILD_DIR]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=${1:-build}
"$here/images.sh" "$build"
"$here/media.sh" "$build"
"$here/batch.sh" "$build"
"$here/model.sh" "$build"
"$here/history.sh" "$build"
"$here/watch.sh" "$build"
"$here/app.sh" "$build"
"$here/window.sh" "$build"
"$here/workers.sh" "$build"
"$here/one-photo.sh" "$build"
"$here/soak.sh" "$build"
