#!/bin/sh
# Installs what the Windows build needs on Debian, using sudo when not root: the MinGW-w64 cross
# compiler (posix thread model, for std::thread), Wine to run the programs and their tests,
# GoogleTest's sources (built for Windows with the project), zip and NSIS (makensis) for the
# package and its setup program, python3 for the icon drawn from the SVG, the Turkish
# locale under which the tests run (Wine takes the ANSI code page, 1254, from it), and for the
# window the host's Qt tools and Qt's Turkish texts, what building Debian's qt6-base source
# needs, and the X server without a screen on which the window's tests run under Wine, with
# xdotool to press the installed window's button in the setup's check.
# "install-deps-windows.sh noqt" leaves out the window's part. Does nothing for what is already
# there.
set -e
PKGS="cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest locales zip nsis python3"
[ "$1" = noqt ] || PKGS="$PKGS qt6-base-dev qt6-base-dev-tools qt6-translations-l10n dpkg-dev xz-utils xvfb xauth xdotool"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi
if ! locale -a 2>/dev/null | grep -qix "tr_TR.utf8"; then
  # (localedef may warn and exit non-zero with the locale made all the same.)
  $SUDO localedef -i tr_TR -f UTF-8 tr_TR.UTF-8 || locale -a | grep -qix "tr_TR.utf8"
fi
