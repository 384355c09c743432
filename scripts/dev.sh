#!/usr/bin/env bash
# The two set-up commands of the README.
#   dev.sh run   install what is missing, build the programs, convert a sample photo with plumo-cli
#                (with a display: open the window instead; `dev.sh run FILE…` hands files to it)
#   dev.sh test  install what is missing, build with warnings as errors, run the whole suite
#                (a test that would skip for want of a tool fails: everything is installed)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${PLUMO_JOBS:-$(nproc 2>/dev/null || echo 2)}

# build DIR [TARGET] [CMAKE OPTIONS...]: everything, or one target and what it needs.
build() {
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs" ${target:+--target "$target"}
}

case "${1:-}" in
  run)
    bash scripts/install-deps
    build build programs
    # With a display, the window; without one (a server, ssh), the plumo-cli demo below.
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec ./build/Plumo/app/plumo "${@:2}"
    fi
    sample_dir=build/sample
    mkdir -p "$sample_dir/out"
    if [ ! -f "$sample_dir/photo.jpg" ]; then
      ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=3000x2000" -frames:v 1 \
        -q:v 2 "$sample_dir/photo.jpg"
    fi
    rm -f "$sample_dir/out/"*
    echo "Photo d’essai : $sample_dir/photo.jpg"
    ./build/PlumoCLI/plumo-cli convert --resize fit:1920x1920 --output "$sample_dir/out" "$sample_dir/photo.jpg"
    ;;
  test)
    bash scripts/install-deps
    build build-ci "" -DPLUMO_WERROR=ON
    export QT_QPA_PLATFORM=offscreen
    # Every tool is installed by now: a test that lacks one fails instead of skipping.
    export PLUMO_TESTS_REQUIRE_ALL=1
    ctest --test-dir build-ci -j "$jobs" --output-on-failure --timeout 900
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
