#!/usr/bin/env bash
# Every benchmark, one after the other. Run on demand, never in CI's pass/fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/media.sh" "$@"
