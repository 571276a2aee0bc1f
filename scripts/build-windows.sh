#!/bin/sh
# Builds Kelvaro for Windows x86-64 with MinGW-w64 into build-windows/ and runs its tests under
# Wine. Installs what it needs (scripts/install-deps-windows.sh), makes the Wine prefix once
# (in ${KELVARO_CACHE:-$HOME/.cache/kelvaro}/wine), and with "--with-ui" also builds Qt for
# Windows once per machine (scripts/build-qt-windows.sh) and then the window.
#   scripts/build-windows.sh [--with-ui] [--no-test]
set -e
cd "$(dirname "$0")/.."
ui=OFF
test=yes
for arg in "$@"; do
  case "$arg" in
    --with-ui) ui=ON ;;
    --no-test) test=no ;;
    *) echo "usage: $0 [--with-ui] [--no-test]" >&2; exit 2 ;;
  esac
done
jobs="$(nproc)"
stamp() { echo "== $1 ($(date +%s)s)"; }

stamp "install"
if [ $ui = ON ]; then scripts/install-deps-windows.sh; else scripts/install-deps-windows.sh noqt; fi

export KELVARO_CACHE="${KELVARO_CACHE:-$HOME/.cache/kelvaro}"
export WINEPREFIX="${WINEPREFIX:-$KELVARO_CACHE/wine}" WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here needs them, and their installers would wait for a click.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  stamp "wine prefix"
  mkdir -p "$WINEPREFIX"
  # A first start may report failure while the prefix is still being made: wait for it, then
  # judge by the prefix itself.
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "could not make the Wine prefix $WINEPREFIX" >&2; exit 1; }
fi

qt=""
if [ $ui = ON ]; then
  stamp "qt for windows"
  qt="$(scripts/build-qt-windows.sh | tail -n 1)"
  export KELVARO_QT_WINDOWS="$qt"
fi

stamp "build"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64-x86_64.cmake" \
  -DKELVARO_WITH_UI=$ui ${qt:+-DCMAKE_PREFIX_PATH="$qt"} >/dev/null
cmake --build build-windows -j"$jobs"

if [ $test = yes ]; then
  stamp "tests under wine"
  (cd build-windows && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
fi
stamp "done"
