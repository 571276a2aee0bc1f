#!/bin/sh
# Runs a Windows program under Wine in the build's own Wine prefix (made by
# scripts/build-windows.sh, see scripts/wine-env.sh): the emulator through which CTest starts
# the Windows build's tests. A program that fails is never silent: Wine's own words on one it
# could not start (a DLL not found) come on stderr, and a last line there gives the exit status.
: "${WINEPREFIX:=${KELVARO_BUILD_WINEPREFIX:-${KELVARO_CACHE:-$HOME/.cache/kelvaro}/wine}}"
: "${WINEDEBUG:=-all,err+module}"
export WINEPREFIX WINEDEBUG
wine "$@"
status=$?
[ "$status" -eq 0 ] || echo "wine-run.sh: $1 ended with exit status $status" >&2
exit "$status"
