#!/usr/bin/env bash
# Installs the .deb that cpack made into a fresh Debian 12 (debootstrap, minbase) and starts
# plumo there: the shortcut list, a snapshot offscreen, the window for five seconds.
#   sudo packaging/check-deb.sh [BUILD_DIR]     (default: build; needs debootstrap and root)
set -euo pipefail
build=${1:-build}
deb=$(ls "$build"/plumo_*.deb 2>/dev/null | tail -1)
[ -n "$deb" ] || { echo "aucun paquet dans $build : lancer « cpack » dans $build d’abord" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "à lancer en root (chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null

root=$(mktemp -d "${TMPDIR:-/tmp}/plumo-deb12-XXXXXX")
cleanup() { umount "$root/proc" 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
cp "$deb" "$root/tmp/plumo.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
chroot "$root" env DEBIAN_FRONTEND=noninteractive bash -euc '
  apt-get update -q >/dev/null
  apt-get install -y -q /tmp/plumo.deb >/dev/null
  env -u DISPLAY plumo --shortcuts-json | grep -q "\"app\": \"plumo\""
  plumo --snapshot /tmp/plumo.png
  test -s /tmp/plumo.png
  set +e
  timeout 5 env QT_QPA_PLATFORM=offscreen plumo
  status=$?
  set -e
  [ "$status" -eq 124 ] || { echo "plumo a quitté ($status) au lieu de rester ouvert" >&2; exit 1; }
'
echo "Le paquet s’installe et Plumo démarre sur une Debian 12 neuve."
