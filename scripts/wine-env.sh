# Sourced, from the top of the source tree, by the scripts that run the Windows build's programs
# under Wine (build-windows.sh, stress-tests.sh): the run's Wine prefix and its wineserver.
#
# The prefix is the build's own, build-windows/wine (unless WINEPREFIX names another): two runs
# on one machine, each in its own clone, never share a prefix, nor so its wineserver, which one
# run's end would stop under the other's tests. CTest's emulator (cmake/wine-run.sh) takes the
# same one.
export KELVARO_CACHE="${KELVARO_CACHE:-$HOME/.cache/kelvaro}"
export WINEPREFIX="${WINEPREFIX:-$(pwd)/build-windows/wine}"
# Quiet, but for Wine's words on a program that cannot start (a DLL that is not found, an
# address that Windows fixes already taken).
export WINEDEBUG="${WINEDEBUG:--all,err+module,err+virtual}"
# No Mono or Gecko: nothing here needs them, and their installers would wait for a click.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Makes the prefix when it is not there yet.
wine_make_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  # A first start may report failure while the prefix is still being made: wait for it, then
  # judge by the prefix itself.
  cmake/wine-layout.sh wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "could not make the Wine prefix $WINEPREFIX" >&2; return 1; }
}

# The prefix's wineserver, started once before the tests (a server that the first of many
# parallel starts would start races with the others), and ended after them with everything it
# still runs. wineserver -p returns once the server takes connections. Then wineboot starts the
# prefix's own services (services.exe and what it starts), which run as long as the server:
# started by the first test instead, they would hold that test's output open, and CTest waits
# for its end until the server ends. Wine's programs start through cmake/wine-layout.sh (see
# there), as the tests' do through cmake/wine-run.sh.
#
# Its windows are Wine's own, not a window manager's ("Managed" off in Wine's X11 driver), as
# on Windows: Wine then frames, places and activates them itself. Left to a window manager,
# which Xvfb does not have, Wine waits two seconds for it at every window hidden (a window
# test's dialog that closes, a form hidden between cases: about 4 s in a test of two cases).
# A program that crashes ends, with Wine's debugger's backtrace in its output, as without a
# display: on one the debugger would first ask in a dialog, and the test would wait for an
# answer that never comes (tests/wine-start checks it).
wine_start_server() {
  wineserver -p
  cmake/wine-layout.sh wineboot </dev/null >/dev/null 2>&1 || true
  wine_setting 'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N
  wine_setting 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0
}
wine_setting() {  # wine_setting KEY NAME TYPE VALUE
  cmake/wine-layout.sh wine reg add "$1" /v "$2" /t "$3" /d "$4" /f </dev/null >/dev/null 2>&1 || true
}
wine_stop_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
