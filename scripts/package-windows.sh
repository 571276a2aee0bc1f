#!/bin/sh
# Makes build-windows/kelvaro-windows-x86_64.zip, the folder a shop unpacks and runs from:
# kelvaro.exe and kelvaro-cli.exe, the Qt and C++ runtime libraries beside them, the example
# list PLU.CSV and gonder.bat, and README-Windows.txt on setting it up (cmake/InstallWindows.cmake
# says what goes in). Builds first (scripts/build-windows.sh --no-test; "--no-ui" leaves the
# window out), then checks the zip: every file there, and the unpacked kelvaro-cli.exe, started
# under Wine from another folder, writes the golden PLUDAT of the example list.
set -e
cd "$(dirname "$0")/.."
ui=""
[ "$1" = --no-ui ] && ui=--no-ui
scripts/build-windows.sh --no-test $ui
export KELVARO_CACHE="${KELVARO_CACHE:-$HOME/.cache/kelvaro}"
export WINEPREFIX="${WINEPREFIX:-$KELVARO_CACHE/wine}" WINEDEBUG="${WINEDEBUG:--all}"

stage="build-windows/package"
zip="build-windows/kelvaro-windows-x86_64.zip"
rm -rf "$stage" "$zip"
cmake --install build-windows --prefix "$stage/Kelvaro" --strip >/dev/null
(cd "$stage" && zip -qr -X ../kelvaro-windows-x86_64.zip Kelvaro)

check="$(mktemp -d)"
trap 'rm -rf "$check"' EXIT
(cd "$check" && unzip -q "$OLDPWD/$zip")
expected="kelvaro-cli.exe PLU.CSV gonder.bat README-Windows.txt KULLANIM.md GUIDE.md"
[ -z "$ui" ] && expected="$expected kelvaro.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
  platforms/qwindows.dll translations/qtbase_tr.qm libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll"
for f in $expected; do
  [ -f "$check/Kelvaro/$f" ] || { echo "package-windows.sh: $zip lacks $f" >&2; exit 1; }
done
mkdir "$check/shop"
cp examples/PLU.CSV "$check/shop/"
(cd "$check/shop" && wine "$check/Kelvaro/kelvaro-cli.exe" export PLU.CSV)
cmp "$check/shop/PLUDAT" tests/golden/example.PLUDAT
echo "package-windows.sh: $zip ($(du -h "$zip" | cut -f1)), checked"
