#!/usr/bin/env bash
# Debian 13 from a fresh clone in a fresh chroot: scripts/check-distro.sh trixie.
exec bash "$(dirname "$0")/check-distro.sh" trixie "$@"
