#!/bin/sh
# Installs what the Windows build needs on Debian, using sudo when not root: the MinGW-w64 cross
# compiler (posix thread model, for std::thread), Wine to run the programs and their tests,
# GoogleTest's sources (built for Windows with the project), the locale tool for the code-page
# tests, and for the window the host's Qt tools and what building Debian's qt6-base source needs.
# "install-deps-windows.sh noqt" leaves out the window's part. Does nothing for packages that
# are already there.
set -e
PKGS="cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest locales"
[ "$1" = noqt ] || PKGS="$PKGS qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing
