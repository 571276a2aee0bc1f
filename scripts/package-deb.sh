#!/bin/sh
# Builds Kelvaro (scripts/build.sh) and makes its Debian packages in build/deb/:
# kelvaro_<version>_<arch>.deb (the programs, for `apt install ./kelvaro_*.deb`) and
# kelvaro-dev_<version>_<arch>.deb (the text-dataset libraries, headers and CMake package).
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
rm -rf build/deb
cpack --config build/CPackConfig.cmake -B build/deb >/dev/null
rm -rf build/deb/_CPack_Packages
ls build/deb/*.deb
