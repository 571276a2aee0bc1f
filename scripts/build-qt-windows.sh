#!/bin/sh
# Builds Qt 6 (Core, Gui, Widgets and the offscreen and windows platforms) for Windows x86-64
# with MinGW-w64 from Debian's own qt6-base source package, of the same version as the host's
# Qt, whose tools (moc, rcc, uic) it uses. The result is kept in a cache folder outside the work
# tree, so that it is built once per machine:
#   ${KELVARO_CACHE:-$HOME/.cache/kelvaro}/qt6-mingw-<version>
# Prints that folder (the CMAKE_PREFIX_PATH for the Windows build) on its last line.
# Adds a deb-src line for Debian's archive when the system has none (apt-get source needs it).
# Two runs at once build it once: one builds under a lock while the other waits for it. It is
# built and installed in a folder of the run's own and renamed into place whole (with its
# .complete), so that no run ever sees or removes a half-made one that another run uses.
set -e
cd "$(dirname "$0")/.."
root="$(pwd)"
cache="${KELVARO_CACHE:-$HOME/.cache/kelvaro}"
version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
upstream="$(echo "$version" | sed 's/^[0-9]*://; s/+.*//; s/-[^-]*$//')"
prefix="$cache/qt6-mingw-$upstream"
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi  # built while this run waited

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $SUDO tee /etc/apt/sources.list.d/kelvaro-deb-src.sources >/dev/null
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

work="$(mktemp -d "$cache/qt6-mingw-build.XXXXXX")"
trap 'echo "$0: failed; the logs are in $work" >&2' EXIT
(cd "$work" && apt-get source -qq "qt6-base=$version" >/dev/null)
src="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')"

# Debian strips the sources of the tablet and accessibility support, so both are off; the
# window needs no database, network or D-Bus part.
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
  -DFEATURE_accessibility=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
  -DFEATURE_xml=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF \
  >"$work/configure.log"
cmake --build "$work/build" -j"$(nproc)" >"$work/build.log"
DESTDIR="$work/stage" cmake --install "$work/build" >/dev/null
staged="$work/stage$prefix"
# Qt's DLLs use MinGW's C++ runtime DLLs: they go beside them.
for dll in /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libgcc_s_seh-1.dll \
  /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libstdc++-6.dll /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll; do
  cp "$dll" "$staged/bin/"
done
touch "$staged/.complete"
# An incomplete one (of a run that was stopped) is used by no run: it goes with the work folder.
[ ! -e "$prefix" ] || mv "$prefix" "$work/incomplete"
mv "$staged" "$prefix"
trap - EXIT
rm -rf "$work"
echo "$prefix"
