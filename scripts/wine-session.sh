#!/bin/sh
# Runs a command (the Windows suite's ctest) in a Wine session of the build's prefix: the
# prefix's wineserver and services started before it and ended after it, on failure too.
#   scripts/wine-session.sh [--display] COMMAND [ARG...]
# --display: the command shows windows (the window's tests). They need an X display, the one in
# DISPLAY or, without one, a screenless X server of their own (xvfb-run), and the session is
# started on that display. Wine's desktop, made by the session's first program that asks for
# it and kept a few seconds after its last window, draws on the display that program had: made
# by a start without one, it draws nowhere, and a window test started in those seconds gets an
# invisible window that is never exposed nor made active, whose close box and Kapat leave it
# shown. So nothing of the session starts before the display is there.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
display=no
if [ "${1:-}" = --display ]; then display=yes; shift; fi
[ $# -gt 0 ] || { echo "usage: $0 [--display] COMMAND [ARG...]" >&2; exit 2; }

if [ $display = yes ] && [ -z "${DISPLAY:-}" ]; then
  # xvfb-run -a takes the first free display from -n on: runs at once start apart, so that two
  # do not take the same one.
  exec xvfb-run -a -n $((100 + $$ % 400)) -s "-screen 0 1280x1024x24" "$0" --display "$@"
fi

# wine-env.sh's functions run from the top of the source tree; the command where it was asked.
here="$(pwd)"
cd "$root"
. scripts/wine-env.sh
wine_make_prefix
trap 'cd "$root" && wine_stop_server' EXIT
trap 'exit 130' INT TERM
wine_start_server
cd "$here"
status=0
"$@" || status=$?
exit "$status"
