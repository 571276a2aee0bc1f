#!/bin/sh
# Checks the Windows setup program under Wine, in a fresh prefix of its own (beside
# $WINEPREFIX, removed at the end), as a shop would meet it:
#   check.sh SETUP LOWER VERSION
# LOWER, a setup of the same tree with a lower version, is installed silently first and used:
# a setting, a send (its journal and kept copy) and an edited gonder.bat. Then SETUP (VERSION)
# upgrades it silently: the program files, the Start-menu entries and the uninstall entry are
# there, the user's files are kept, the installed kelvaro-cli.exe names VERSION, keeps its
# settings in %APPDATA%\Kelvaro although its folder may be written under Wine, and writes the
# golden PLUDAT; the installed kelvaro.exe (when the setup has it) starts and reloads the
# example list. Last, the silent uninstall leaves no program file and the user's files.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
# Every Wine program here starts without Linux's address randomization: see cmake/wine-layout.sh.
[ -n "${KELVARO_WINE_LAYOUT:-}" ] || exec "$here/../../cmake/wine-layout.sh" "$0" "$@"
golden="$here/../golden/example.PLUDAT"
setup="$(realpath "$1")"
lower="$(realpath "$2")"
version="$3"
fail() { echo "windows-setup: $*" >&2; exit 1; }

parent="$(dirname "${WINEPREFIX:-${KELVARO_CACHE:-$HOME/.cache/kelvaro}/wine}")"
mkdir -p "$parent"
WINEPREFIX="$(mktemp -d "$parent/wine-setup-XXXXXX")"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
work="$(mktemp -d)"
window_pid=""
cleanup() {
  [ -z "$window_pid" ] || kill "$window_pid" 2>/dev/null || true
  wineserver --kill 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
wineboot --init >/dev/null 2>&1 || true
wineserver --wait || true
[ -f "$WINEPREFIX/system.reg" ] || fail "could not make the Wine prefix $WINEPREFIX"

unix() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
c="$WINEPREFIX/drive_c"
programs="$c/Program Files/Kelvaro"
shop="$c/ProgramData/Kelvaro"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelvaro"
appdata="$(unix "$(wine cmd /d /c echo %APPDATA% | tr -d '\r')")"
[ -d "$appdata" ] || fail "no %APPDATA% folder: $appdata"
user="$appdata/Kelvaro"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvaro'
# The value NAME of the uninstall entry ("" when it or the entry is missing).
entry() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
cli() { wine "C:\\Program Files\\Kelvaro\\kelvaro-cli.exe" "$@" | tr -d '\r'; }
install() {  # the silent install; the setup ends when it is done
  wine "$1" /S || fail "$(basename "$1") /S failed"
  wineserver --wait || true
}

# --- the earlier version, used
install "$lower"
[ "$(entry DisplayVersion)" = 0.0.1 ] || fail "after the first install, DisplayVersion: $(entry DisplayVersion)"
[ "$(unix "$(cli config --file)")" = "$user/Ayarlar.ini" ] ||
  fail "the installed copy's settings file: $(cli config --file)"
mkdir "$work/shop"
cp "$shop/PLU.CSV" "$shop/gonder.bat" "$work/shop/"
(cd "$work/shop" && cli config set 'C:\shop\PLU.CSV' && cli export --send --wait PLU.CSV >/dev/null) ||
  fail "the first version's config set or send"
printf 'rem the shop'"'"'s own transfer\r\n' >>"$shop/gonder.bat"
cp "$shop/gonder.bat" "$work/gonder.bat.edited"
for f in Ayarlar.ini Gonderim.log; do [ -f "$user/$f" ] || fail "the send left no $f in $user"; done
ls "$user/Gonderilen/"* >/dev/null 2>&1 || fail "the send kept no copy in $user/Gonderilen"
user_files() { (cd "$user" && find . -type f -exec md5sum {} + | sort); }
user_files >"$work/user-files"

# --- the upgrade
install "$setup"
[ "$(entry DisplayName)" = Kelvaro ] || fail "DisplayName: $(entry DisplayName)"
[ "$(entry DisplayVersion)" = "$version" ] || fail "DisplayVersion: $(entry DisplayVersion)"
[ "$(entry Publisher)" = "The Kelvaro authors" ] || fail "Publisher: $(entry Publisher)"
entry DisplayIcon | grep -Eq '\\Kelvaro\\kelvaro(-cli)?\.exe",0$' || fail "DisplayIcon: $(entry DisplayIcon)"
[ "$(($(entry EstimatedSize)))" -gt 0 ] || fail "EstimatedSize: $(entry EstimatedSize)"
[ "$(entry QuietUninstallString)" = '"C:\Program Files\Kelvaro\Uninstall.exe" /S' ] ||
  fail "QuietUninstallString: $(entry QuietUninstallString)"
for f in kelvaro-cli.exe Uninstall.exe Kelvaro.installed README-Windows.txt licences/LICENSE.txt; do
  [ -f "$programs/$f" ] || fail "Program Files\\Kelvaro lacks $f"
done
for f in PLU.CSV gonder.bat; do
  [ ! -e "$programs/$f" ] || fail "$f lies in Program Files, where an operator may not edit it"
  [ -f "$shop/$f" ] || fail "%ProgramData%\\Kelvaro lacks $f"
done
cmp -s "$shop/gonder.bat" "$work/gonder.bat.edited" || fail "the upgrade replaced the shop's gonder.bat"
[ -f "$menu/README.lnk" ] || fail "no Start-menu entry for the README"
user_files | cmp -s - "$work/user-files" ||
  fail "the upgrade changed the user's files in $user"
[ "$(cli --version)" = "kelvaro-cli $version" ] || fail "kelvaro-cli.exe --version: $(cli --version)"
[ "$(unix "$(cli config --file)")" = "$user/Ayarlar.ini" ] || fail "settings file: $(cli config --file)"
rm -f "$work/shop/PLUDAT"
(cd "$work/shop" && cli export PLU.CSV)
cmp "$work/shop/PLUDAT" "$golden" || fail "the installed kelvaro-cli.exe's PLUDAT differs from the golden one"

# --- the window: it starts (its title "CSV TO DIGI") and "Yeniden Oku" reloads the list
# named in the settings, after which the title is that list's path.
if [ -f "$programs/kelvaro.exe" ]; then
  [ -f "$menu/Kelvaro.lnk" ] || fail "no Start-menu entry for the window"
  [ -n "${DISPLAY:-}" ] || fail "the window's check needs an X display (run under xvfb-run)"
  (cd "$work/shop" && cli config set PLU.CSV)
  titled() {  # titled REGEX: waits up to 60 s for a top-level window whose title matches
    i=0
    while [ $i -lt 120 ]; do
      xdotool search --name "$1" 2>/dev/null | head -n 1 | grep . && return 0
      sleep 0.5
      i=$((i + 1))
    done
    return 1
  }
  (cd "$work/shop" && exec wine "C:\\Program Files\\Kelvaro\\kelvaro.exe") >"$work/window.log" 2>&1 &
  window_pid=$!
  w="$(titled "^CSV TO DIGI\$")" || { cat "$work/window.log" >&2; fail "the installed kelvaro.exe shows no window"; }
  # "Yeniden Oku" lies in the button row under the grid: the first button, 56 + 37 pixels in,
  # the row's 9 + 12 pixels down from its top, 41 + 21 pixels above the window's bottom.
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove --window "$w" 93 $((HEIGHT - 62 + 21)) click 1
  titled 'PLU\.CSV$' >/dev/null || { cat "$work/window.log" >&2; fail "the installed kelvaro.exe did not reload the list"; }
  kill "$window_pid" 2>/dev/null || true
  wineserver --kill 2>/dev/null || true
  window_pid=""
fi

# --- the silent uninstall, as Apps & Features starts it
user_files >"$work/user-files"
uninstall="$(entry QuietUninstallString)"
wine "C:\\Program Files\\Kelvaro\\Uninstall.exe" /S || fail "$uninstall failed"
# The uninstaller runs from a copy of itself and ends with the prefix's last process.
wineserver --wait || true
[ -z "$(find "$programs" -type f 2>/dev/null)" ] || fail "the uninstall left: $(find "$programs" -type f)"
[ ! -e "$menu" ] || fail "the uninstall left the Start-menu entries"
[ -z "$(entry DisplayName)" ] || fail "the uninstall left its entry in Apps & Features"
user_files | cmp -s - "$work/user-files" ||
  fail "the uninstall changed the user's files in $user"
cmp -s "$shop/gonder.bat" "$work/gonder.bat.edited" || fail "the uninstall took the shop's gonder.bat"
[ -f "$shop/PLU.CSV" ] || fail "the uninstall took the shop's PLU.CSV"
echo "windows-setup: $(basename "$setup") installs, upgrades $(basename "$lower") and uninstalls soundly"
