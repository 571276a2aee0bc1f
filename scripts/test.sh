#!/bin/sh
# Builds Kelvaro and runs every test: the whole suite (library, command line and offscreen
# window tests); the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# where any finding fails its test; then every fuzz target for a bounded time. Run as root (as
# CI runs it), it also runs the whole suite as an unprivileged account (scripts/test-as-user.sh)
# after the first stage. "scripts/test.sh quick" runs the first only.
set -e
cd "$(dirname "$0")/.."
jobs="$(nproc)"
scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
[ "$1" = quick ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "== the suite as an unprivileged account"
  scripts/test-as-user.sh
fi

echo "== the suite with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize &&
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j"$jobs")

echo "== fuzz targets"
scripts/fuzz.sh
