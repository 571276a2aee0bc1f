#!/bin/sh
# Builds Kelvaro for Windows x86-64 with MinGW-w64 into build-windows/ and runs the whole suite
# under Wine. Installs what it needs (scripts/install-deps-windows.sh), makes the build's Wine
# prefix once (build-windows/wine, see scripts/wine-env.sh), builds Qt for Windows once per
# machine (scripts/build-qt-windows.sh, kept in ${KELVARO_CACHE:-$HOME/.cache/kelvaro}), then
# builds both programs and the tests.
#   scripts/build-windows.sh [--no-ui] [--no-test]
# --no-ui leaves out the window (and Qt); --no-test only builds. The tests run under the Turkish
# locale, as a shop's Windows does (code page 1254), in a Wine session of their own
# (scripts/wine-session.sh); the window's on Qt's Windows platform, on the X display in DISPLAY
# or, without one, on a screenless X server of their own.
set -e
cd "$(dirname "$0")/.."
ui=ON
test=yes
for arg in "$@"; do
  case "$arg" in
    --no-ui) ui=OFF ;;
    --no-test) test=no ;;
    *) echo "usage: $0 [--no-ui] [--no-test]" >&2; exit 2 ;;
  esac
done
jobs="$(nproc)"
start="$(date +%s)"
stage() { echo "== windows: $1 (at $(($(date +%s) - start)) s)"; }

stage "install"
if [ $ui = ON ]; then scripts/install-deps-windows.sh; else scripts/install-deps-windows.sh noqt; fi

. scripts/wine-env.sh
if [ $test = yes ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
  stage "wine prefix"
  wine_make_prefix
fi

qt=""
if [ $ui = ON ]; then
  stage "qt for windows"
  qt="$(scripts/build-qt-windows.sh | tail -n 1)"
  export KELVARO_QT_WINDOWS="$qt"
fi

stage "build"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64-x86_64.cmake" \
  -DKELVARO_WITH_UI=$ui ${qt:+-DCMAKE_PREFIX_PATH="$qt"} >/dev/null
cmake --build build-windows -j"$jobs"

if [ $test = yes ]; then
  stage "tests under wine"
  if [ $ui = ON ]; then display=--display; else display=""; fi
  (cd build-windows && LC_ALL=tr_TR.UTF-8 ../scripts/wine-session.sh $display \
    ctest --output-on-failure -j"$jobs")
fi
stage "done"
