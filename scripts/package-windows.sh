#!/bin/sh
# Makes the two Windows packages in build-windows/, from the folder that cmake/InstallWindows.cmake
# installs (kelvaro.exe and kelvaro-cli.exe, the Qt and C++ runtime libraries beside them, the
# example list PLU.CSV and gonder.bat, README-Windows.txt and the licences):
#   kelvaro-windows-x86_64.zip     the folder a shop unpacks and runs from (portable)
#   Kelvaro-Setup-<version>.exe    the setup program (NSIS, packaging/windows/kelvaro.nsi)
# Builds first (scripts/build-windows.sh --no-test; "--no-ui" leaves the window out), then
# checks both: every file in the zip, and the unpacked kelvaro-cli.exe, started under Wine from
# another folder, writes the golden PLUDAT of the example list; the setup is installed,
# upgraded and removed in a Wine prefix of its own (tests/windows-setup/check.sh).
#   scripts/package-windows.sh [--no-ui] [--no-check]
set -e
cd "$(dirname "$0")/.."
ui=""
check=yes
for arg in "$@"; do
  case "$arg" in
    --no-ui) ui=--no-ui ;;
    --no-check) check=no ;;
    *) echo "usage: $0 [--no-ui] [--no-check]" >&2; exit 2 ;;
  esac
done
scripts/build-windows.sh --no-test $ui
# The build's own Wine prefix (made by build-windows.sh), as the suite's.
. scripts/wine-env.sh
wine_make_prefix
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)"

stage="build-windows/package"
zip="build-windows/kelvaro-windows-x86_64.zip"
rm -rf "$stage" "$zip"
cmake --install build-windows --prefix "$stage/Kelvaro" --strip >/dev/null
(cd "$stage" && zip -qr -X ../kelvaro-windows-x86_64.zip Kelvaro)

# --- the setup: the lines that install and remove exactly the program files (the example list
# and gonder.bat are the shop's, put elsewhere), then makensis.
# setup VERSION OUTFILE (absolute)
setup() {
  makensis -V2 -DVERSION="$1" -DSTAGE="$(pwd)/$stage" -DOUTFILE="$2" ${window:+-DWINDOW} \
    packaging/windows/kelvaro.nsi >"$stage/makensis.log" ||
    { cat "$stage/makensis.log" >&2; exit 1; }
}
cp build-windows/packaging/kelvaro.ico "$stage/"
window=""
[ -f "$stage/Kelvaro/kelvaro.exe" ] && window=yes
(
  cd "$stage/Kelvaro"
  win() { echo "$1" | tr / '\\'; }
  find . -type d | sort | while read -r d; do
    d="${d#.}"
    echo "SetOutPath \"\$INSTDIR$(win "$d")\""
    find ".$d" -maxdepth 1 -type f ! -name PLU.CSV ! -name gonder.bat | sort | while read -r f; do
      echo "File \"$(pwd)/${f#./}\""
    done
  done >../files.nsh
  find . -type f ! -name PLU.CSV ! -name gonder.bat | sort |
    while read -r f; do echo "Delete \"\$INSTDIR$(win "${f#.}")\""; done >../unfiles.nsh
  find . -mindepth 1 -type d | sort -r |
    while read -r d; do echo "RMDir \"\$INSTDIR$(win "${d#.}")\""; done >>../unfiles.nsh
)
installer="build-windows/Kelvaro-Setup-$version.exe"
rm -f build-windows/Kelvaro-Setup-*.exe
setup "$version" "$(pwd)/$installer"
echo "package-windows.sh: $installer ($(du -h "$installer" | cut -f1))"
[ $check = yes ] || exit 0

# --- the zip
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$OLDPWD/$zip")
expected="kelvaro-cli.exe PLU.CSV gonder.bat README-Windows.txt licences/LICENSE.txt
  licences/MinGW-w64.txt licences/GCC-runtime.txt licences/GPL-3.txt KULLANIM.md GUIDE.md"
[ -z "$ui" ] && expected="$expected kelvaro.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
  platforms/qwindows.dll translations/qtbase_tr.qm libstdc++-6.dll libgcc_s_seh-1.dll
  libwinpthread-1.dll licences/Qt.txt licences/LGPL-3.txt"
for f in $expected; do
  [ -f "$work/Kelvaro/$f" ] || { echo "package-windows.sh: $zip lacks $f" >&2; exit 1; }
done
# The portable copy has no install mark: its settings stay beside it.
[ ! -e "$work/Kelvaro/Kelvaro.installed" ] || { echo "package-windows.sh: $zip is marked installed" >&2; exit 1; }
mkdir "$work/shop"
cp examples/PLU.CSV "$work/shop/"
(layout="$(pwd)/cmake/wine-layout.sh" && cd "$work/shop" &&
  "$layout" wine "$work/Kelvaro/kelvaro-cli.exe" export PLU.CSV)
wine_stop_server
cmp "$work/shop/PLUDAT" tests/golden/example.PLUDAT
echo "package-windows.sh: $zip ($(du -h "$zip" | cut -f1)), checked"

# --- the setup: an upgrade from a lower version of the same tree, in a prefix of its own
lower="$work/Kelvaro-Setup-0.0.1.exe"
setup 0.0.1 "$lower"
# The window's part of the check runs on the X display in DISPLAY or, without one, on a
# screenless X server of its own.
if [ -n "$window" ] && [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" tests/windows-setup/check.sh "$installer" "$lower" "$version"
else
  tests/windows-setup/check.sh "$installer" "$lower" "$version"
fi
