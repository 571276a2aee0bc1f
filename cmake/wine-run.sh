#!/bin/sh
# Runs a Windows program under Wine, quietly, in the project's Wine prefix (made once by
# scripts/build-windows.sh): the emulator through which CTest starts the Windows build's tests.
: "${WINEPREFIX:=${KELVARO_CACHE:-$HOME/.cache/kelvaro}/wine}"
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
exec wine "$@"
