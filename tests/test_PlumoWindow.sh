#!/usr/bin/env bash
# The real plumo window on a private Xvfb display, session bus and accessibility bus, driven
# through AT-SPI by test_PlumoWindow.py. Exit 77 (skipped) when the machine lacks what it needs.
#   tests/test_PlumoWindow.sh path/to/plumo [path/to/plumo-worker]
# plumo-worker runs the conversions, as it does for an installed plumo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
plumo=${1:?plumo}
worker=${2:-$(dirname "$plumo")/../../PlumoWorker/plumo-worker}

# Skipped for want of a tool, except under CI and scripts/dev.sh test, where that is a failure.
missing() {
  if [ "${CI:-}" = true ] || [ "${PLUMO_TESTS_REQUIRE_ALL:-}" = 1 ]; then
    echo "FAIL: $1 manque, et rien ne doit manquer ici (bash scripts/install-deps)"; exit 1
  fi
  echo "SKIP: $1 manque (bash scripts/install-deps)"; exit 77
}

if [ -z "${PLUMO_WINDOW_INSIDE:-}" ]; then
  for tool in Xvfb dbus-run-session ffmpeg xdotool; do
    command -v "$tool" >/dev/null || missing "$tool"
  done
  [ -x /usr/libexec/at-spi-bus-launcher ] || missing at-spi2-core
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing python3-pyatspi
  work=$(mktemp -d "${TMPDIR:-/tmp}/plumo-window-test-XXXXXX")
  exec 3>"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
  [ -s "$work/displayfd" ] || missing "un Xvfb qui démarre"
  display=:$(head -n1 "$work/displayfd")
  mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/run"
  chmod 700 "$work/run"
  env -u SESSION_MANAGER DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work" \
    PLUMO_WORKER="$(realpath "$worker")" PLUMO_WINDOW_INSIDE="$work" dbus-run-session -- bash "$0" "$plumo"
  exit
fi

# Inside the private session: the accessibility bus, then the driver.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2>/dev/null || true' EXIT
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
/usr/bin/python3 "$here/test_PlumoWindow.py" "$plumo" "$PLUMO_WINDOW_INSIDE"
