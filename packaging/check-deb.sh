#!/usr/bin/env bash
# Installs the .deb that cpack made into a fresh Debian (debootstrap, minbase) of the release it
# was built on and starts plumo there: the shortcut list, a snapshot offscreen, the window for
# five seconds.
#   sudo packaging/check-deb.sh [BUILD_DIR] [SUITE]   (default: build, bookworm; needs debootstrap
#                                                      and root; SUITE trixie for Debian 13)
set -euo pipefail
build=${1:-build}
suite=${2:-bookworm}
case "$suite" in
  bookworm) release="Debian 12" ;;
  trixie) release="Debian 13" ;;
  *) release="Debian $suite" ;;
esac
deb=$(ls "$build"/plumo_*.deb 2>/dev/null | tail -1)
[ -n "$deb" ] || { echo "aucun paquet dans $build : lancer « cpack » dans $build d’abord" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "à lancer en root (chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null

root=$(mktemp -d "${TMPDIR:-/tmp}/plumo-deb-$suite-XXXXXX")
cleanup() { umount "$root/proc" 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
debootstrap --variant=minbase "$suite" "$root" http://deb.debian.org/debian >/dev/null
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
echo "Le paquet s’installe et Plumo démarre sur une $release neuve."
