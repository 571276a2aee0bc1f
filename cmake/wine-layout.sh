#!/bin/sh
# Runs a command that starts Wine (wine, wineboot, or a script that runs them) with Linux's
# address randomization off for it and for every process it starts, where the system lets a
# process ask for that:
#   wine-layout.sh COMMAND [ARG...]
#
# Why: Windows keeps one page at a fixed address in every process, the shared user data at
# 0x7ffe0000. Wine keeps that address free with its preloader, which reserves it before
# anything else is put in the process; Debian's Wine 8 has no preloader, so its loader
# (/usr/lib/wine/wine64, a program fixed at 0x7d000000) reserves it only after glibc has put
# the loader's heap in place. Linux starts that heap at a random place in the gigabyte above the
# program (seen here: anywhere from 0x7d03c000 to 0xbcffe000), and about one Wine process in
# eight thousand finds its heap (132 KiB at first) over 0x7ffe0000: it ends at once with
# "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018",
# and the program that started it sees a start that failed (cmd.exe says the program "is not
# recognized as an internal or external command", std::system returns -1). Without the
# randomization (setarch -R, inherited by every process that Wine starts from this one) the
# heap begins right after the loader, far below that page.
#
# Where the system refuses it (a container's seccomp filter may refuse the personality), the
# command runs as it is; KELVARO_WINE_LAYOUT says which of the two it got ("fixed" or
# "randomized"), so that a test can tell, and a script that re-runs itself through this one
# knows it already has.
if [ -z "${KELVARO_WINE_LAYOUT:-}" ]; then
  if setarch -R true 2>/dev/null; then
    export KELVARO_WINE_LAYOUT=fixed
    exec setarch -R "$@"
  fi
  export KELVARO_WINE_LAYOUT=randomized
fi
exec "$@"
