#!/usr/bin/env bash
# A skip guard turns into a failure where nothing may be missing: the watched-folder suite (C++)
# and the window test (shell) are run with their tool hidden from PATH, once as on a developer's
# machine (skipped) and once under CI=true (failed, naming the tool).
#   tests/test_MissingTool.sh path/to/test_ModelWatch path/to/plumo
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=${1:?test_ModelWatch}
plumo=${2:?plumo}
work=$(mktemp -d "${TMPDIR:-/tmp}/plumo-missing-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A PATH with every program of this machine but one.
hidden_path() {
  local tool=$1 dir="$work/bin-$1" d
  mkdir -p "$dir"
  for d in /usr/local/bin /usr/bin /bin; do
    [ -d "$d" ] && find "$d" -maxdepth 1 ! -type d -exec ln -s -t "$dir" {} + 2>/dev/null
  done
  rm -f "$dir/$tool"
  echo "$dir"
}

# expect NAME WANTED-STATUS WANTED-TEXT COMMAND...
expect() {
  local name=$1 wanted=$2 text=$3; shift 3
  local out status
  out=$("$@" 2>&1); status=$?
  if [ "$status" -ne "$wanted" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $name: status $status (wanted $wanted), text « $text » $(grep -qF -- "$text" <<<"$out" && echo found || echo missing)"
    echo "$out" | tail -20
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

no_cwebp=$(hidden_path cwebp)
filter=--gtest_filter=Watching.APhotoCopiedInBecomesConvertisPhotoWebp
expect "cwebp hidden, developer run: skipped" 0 "cwebp is not installed" \
  env -u CI -u PLUMO_TESTS_REQUIRE_ALL PATH="$no_cwebp" "$suite" "$filter"
expect "cwebp hidden, CI=true: failed" 1 "missing on this machine: cwebp is not installed" \
  env -u PLUMO_TESTS_REQUIRE_ALL CI=true PATH="$no_cwebp" "$suite" "$filter"
expect "cwebp hidden, scripts/dev.sh test: failed" 1 "missing on this machine: cwebp" \
  env -u CI PLUMO_TESTS_REQUIRE_ALL=1 PATH="$no_cwebp" "$suite" "$filter"

no_xvfb=$(hidden_path Xvfb)
expect "Xvfb hidden, developer run: skipped" 77 "SKIP: Xvfb manque" \
  env -u CI -u PLUMO_TESTS_REQUIRE_ALL PATH="$no_xvfb" bash "$here/test_PlumoWindow.sh" "$plumo"
expect "Xvfb hidden, CI=true: failed" 1 "FAIL: Xvfb manque" \
  env -u PLUMO_TESTS_REQUIRE_ALL CI=true PATH="$no_xvfb" bash "$here/test_PlumoWindow.sh" "$plumo"

[ "$failures" -eq 0 ] && echo "5 passed, 0 failed" || { echo "$((5 - failures)) passed, $failures failed"; exit 1; }
