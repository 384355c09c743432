#!/usr/bin/env bash
# Builds and tests a fresh clone of this repository's HEAD in a fresh Debian chroot, as a new
# machine would: debootstrap, scripts/install-deps, then `bash scripts/dev.sh test` (warnings as
# errors, the whole suite, no test allowed to skip for want of a tool); then the .deb made there,
# installed and started in another fresh chroot of the same release (packaging/check-deb.sh).
#   sudo bash scripts/check-distro.sh [SUITE]      SUITE: trixie (Debian 13, the default) or bookworm
# Not part of .ci/run: it builds everything once more (about half an hour on 4 cores).
# PLUMO_JOBS (default 4) limits the build; KEEP=1 keeps the chroot for a look afterwards.
set -euo pipefail
suite=${1:-trixie}
here=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "à lancer en root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -q --no-install-recommends debootstrap >/dev/null
jobs=${PLUMO_JOBS:-4}

root=$(mktemp -d "${TMPDIR:-/tmp}/plumo-$suite-XXXXXX")
chmod 755 "$root"   # the chroot's "/": the tests that run a program as nobody must get through
log=${TMPDIR:-/tmp}/plumo-check-$suite.log   # the whole build and test output, kept
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  if [ "${KEEP:-}" = 1 ]; then
    echo "chroot gardé : $root"
  elif findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "des montages restent sous $root : le chroot n’est pas effacé" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
bind() { mkdir -p "$root$1"; mount "${@:2}" "$root$1"; mounts+=("$root$1"); }

echo "== debootstrap $suite"
debootstrap --variant=minbase "$suite" "$root" http://deb.debian.org/debian >"$root.debootstrap.log" 2>&1 ||
  { tail -20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
bind /proc -t proc proc
bind /sys -t sysfs sys
bind /dev --rbind /dev
bind /dev/pts -t devpts devpts -o newinstance,ptmxmode=0666
bind /dev/shm -t tmpfs shm
bind /tmp -t tmpfs tmp

echo "== clone of $(git -C "$here" rev-parse --short HEAD)"
git clone -q --no-local "$here" "$root/src"
git -C "$root/src" checkout -q "$(git -C "$here" rev-parse HEAD)"

echo "== install-deps, build, whole suite (CI=true)"
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 CI=true \
  PLUMO_JOBS="$jobs" DEBIAN_FRONTEND=noninteractive \
  bash -c 'cd /src && apt-get update -q >/dev/null && bash scripts/dev.sh test' 2>&1 |
  tee "$log" | grep -E "^(== |CMake Error|FAILED|.*error:|[0-9]+% tests passed|Total Test)|tests failed|\(Failed\)|\(Timeout\)" || true
grep -q "100% tests passed" "$log" ||
  { echo "Debian $suite : la construction ou les tests ont échoué (tout le journal : $log)" >&2
    grep -E "Failure|FAILED|missing on this machine|error:" "$log" | head -40 >&2; exit 1; }
summary=$(grep -E "tests passed, .* failed out of" "$log" | tail -1)

echo "== .deb"
chroot "$root" bash -c 'cd /src/build-ci && cpack -G DEB >/dev/null && ls plumo_*.deb'
bash "$here/packaging/check-deb.sh" "$root/src/build-ci" "$suite"

echo "$(. "$root/etc/os-release"; echo "$PRETTY_NAME") : clone neuf construit (avertissements = erreurs), $summary ; le .deb s’installe et démarre."
