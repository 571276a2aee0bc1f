#!/bin/sh
# Installs what Kelvaro needs to build, test and run on Debian, using sudo when not root
# (fonts-dejavu-extra: the narrow face that fits the window's button captions;
# qt6-translations-l10n: Qt's own dialogs and buttons in Turkish; libssl-dev: SHA-256 through
# OpenSSL's libcrypto; clang and libclang-rt-14-dev: libFuzzer and its sanitizers, for the fuzz
# targets; mawk and python3: the benchmark's peers in bench/peers; dpkg-dev, file,
# desktop-file-utils and lintian: the Debian packages and their check).
# Does nothing for packages that are already there.
set -e
PKGS="build-essential cmake pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libssl-dev fonts-dejavu-extra clang libclang-rt-14-dev mawk python3 dpkg-dev file desktop-file-utils lintian"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
