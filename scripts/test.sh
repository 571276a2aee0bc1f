#!/bin/sh
# Builds Kelvaro and runs every test (library, command line and offscreen window tests).
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
