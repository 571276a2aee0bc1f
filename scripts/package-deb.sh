#!/bin/sh
# Builds Kelvaro (scripts/build.sh) and makes its Debian packages in build/deb/:
# kelvaro_<version>_<arch>.deb (the programs, for `apt install ./kelvaro_*.deb`) and
# kelvaro-dev_<version>_<arch>.deb (the text-dataset libraries, headers and CMake package).
# Then runs Debian's checker lintian on both and fails on any error it finds (its warnings are
# shown; tests/deb-package/check.sh fails on those too). The packages' Maintainer is the CMake
# setting KELVARO_MAINTAINER (cmake -S . -B build -DKELVARO_MAINTAINER="Name <address>").
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
rm -rf build/deb
cpack --config build/CPackConfig.cmake -B build/deb >/dev/null
rm -rf build/deb/_CPack_Packages
ls build/deb/*.deb
lintian --fail-on error build/deb/*.deb
