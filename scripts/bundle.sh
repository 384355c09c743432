#!/usr/bin/env bash
# Builds the Plumo AppImage: bash scripts/bundle.sh [VERSION]
# The next line is the development version (the window's footer reads it in a development run).
VERSION=0.2.0
#
# The result, build-bundle/Plumo-VERSION-x86_64.AppImage, carries plumo, plumo-cli, their
# plumo-worker and the libraries and Qt plugins they use. With appimagetool on the PATH it is a real AppImage
# (squashfs image); without it (Debian does not package it) it is a self-extracting file with the
# same AppDir, AppRun and APPIMAGE variable, so the update layer treats both alike.
# cwebp and ffmpeg stay the machine's own tools. UPDATE_FEED=https://… builds in the address of the
# update feed (without it the bundle leaves updates to the user's own setting).
set -euo pipefail
cd "$(dirname "$0")/.."

version=${1:-$VERSION}
arch=$(uname -m)
build=build-bundle
appdir=$build/AppDir
output=$build/Plumo-$version-$arch.AppImage

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUMO_BUILD_TESTS=OFF \
  -DPLUMO_BUNDLE_VERSION="$version" -DVEY_UPDATE_FEED_URL="${UPDATE_FEED:-}"
cmake --build "$build" -j "${JOBS:-4}" --target plumo plumo-cli plumo-worker

# The programs, the desktop entry, the icons and the AppStream page, as a package installs them.
rm -rf "$appdir"
DESTDIR="$appdir" cmake --install "$build" --prefix /usr >/dev/null
mkdir -p "$appdir/usr/lib" "$appdir/usr/plugins"

# Qt's plugins: the platforms (X11, Wayland, offscreen), TLS for https, images, icon themes.
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/$arch-linux-gnu/qt6/plugins)
for dir in platforms tls imageformats iconengines platformthemes wayland-shell-integration \
           wayland-decoration-client wayland-graphics-integration-client xcbglintegrations; do
  [ -d "$qt_plugins/$dir" ] && cp -r "$qt_plugins/$dir" "$appdir/usr/plugins/"
done

# Every library the programs and plugins load, except the C library and the graphics drivers'
# ones, which must come from the machine that runs the AppImage.
exclude='^(libc|libm|libdl|libpthread|librt|libresolv|libutil|ld-linux.*|libGL.*|libEGL.*|libGLX.*|libGLdispatch|libdrm|libgbm|libxcb\.so.*|libX11\.so.*|libX11-xcb.*|libwayland-.*|libfontconfig|libfreetype|libdbus-1|libasound|libudev)\.so'
find "$appdir/usr/bin" "$appdir/usr/libexec" "$appdir/usr/plugins" -type f \( -perm -u+x -o -name '*.so' \) -print0 |
  xargs -0 ldd 2>/dev/null | awk '/=> \// {print $3}' | sort -u |
  while read -r lib; do
    name=$(basename "$lib")
    [[ $name =~ $exclude ]] || cp -L "$lib" "$appdir/usr/lib/"
  done

cat > "$appdir/usr/bin/qt.conf" <<'CONF'
[Paths]
Prefix = ..
Plugins = plugins
Libraries = lib
CONF

# An AppImage shows its desktop entry and icon from the top of the AppDir.
cp "$appdir/usr/share/applications/app.plumo.Plumo.desktop" "$appdir/"
cp assets/hicolor/256x256/apps/app.plumo.Plumo.png "$appdir/app.plumo.Plumo.png"
ln -sf app.plumo.Plumo.png "$appdir/.DirIcon"

cat > "$appdir/AppRun" <<'APPRUN'
#!/bin/sh
here=$(dirname "$(readlink -f "$0")")
export LD_LIBRARY_PATH="$here/usr/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export QT_PLUGIN_PATH="$here/usr/plugins"
exec "$here/usr/bin/plumo" "$@"
APPRUN
chmod +x "$appdir/AppRun"

rm -f "$output"
if command -v appimagetool >/dev/null; then
  ARCH=$arch appimagetool "$appdir" "$output"
else
  # A self-extracting file: this header, then the AppDir as a gzip'd tar after the marker line.
  # It unpacks once per content into the user's cache and runs AppRun with APPIMAGE set.
  cat > "$output" <<'HEADER'
#!/bin/sh
set -e
self=$(readlink -f "$0")
sum=$(sha256sum "$self" | cut -c1-16)
dir=${XDG_CACHE_HOME:-$HOME/.cache}/plumo-appimage/$sum
if [ ! -x "$dir/AppRun" ]; then
  mkdir -p "$dir.tmp.$$"
  line=$(grep -an '^__PLUMO_APPDIR__$' "$self" | head -n1 | cut -d: -f1)
  tail -n +"$((line + 1))" "$self" | tar -xz -C "$dir.tmp.$$"
  rm -rf "$dir" && mv "$dir.tmp.$$" "$dir"
fi
if [ "${1:-}" = "--appimage-extract" ]; then cp -r "$dir" squashfs-root; exit 0; fi
APPIMAGE=$self APPDIR=$dir exec "$dir/AppRun" "$@"
__PLUMO_APPDIR__
HEADER
  tar -C "$appdir" -cz . >> "$output"
fi
chmod +x "$output"
echo "$output"
