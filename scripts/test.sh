#!/bin/sh
# Builds Kelvaro and runs every test: the whole suite (library, command line and offscreen
# window tests); the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# where any finding fails its test; the same built with ThreadSanitizer, where any data race
# fails its test; every fuzz target for a bounded time; then the Windows build of everything
# but the window, its suite run under Wine (scripts/build-windows.sh --no-ui), and its packages,
# the setup program checked under Wine (scripts/package-windows.sh --no-ui). Run as root (as
# CI runs it), it also runs the whole suite, and the Windows stage, as an unprivileged account
# (scripts/test-as-user.sh). "scripts/test.sh quick" runs the first stage only.
# KELVARO_WINDOWS_UI=1 builds the window for Windows too, with the Qt it needs, and puts it in
# the packages, whose setup check then starts the installed window (Qt the first time: 27.5
# minutes of processor time, 22 minutes on two shared cores; see the README).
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

echo "== the suite with ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs"
# The programs carry scripts/tsan.supp themselves: a test's process that runs as another account
# could not read the file in a private clone.
(cd build-tsan && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=halt_on_error=1 \
  ctest --output-on-failure -j"$jobs")

echo "== fuzz targets"
scripts/fuzz.sh

echo "== the Windows build, tested under Wine"
if [ "${KELVARO_WINDOWS_UI:-0}" = 1 ]; then windows=""; else windows="--no-ui"; fi
scripts/build-windows.sh $windows
echo "== the Windows packages, the setup installed, upgraded and removed under Wine"
scripts/package-windows.sh $windows
if [ "$(id -u)" -eq 0 ]; then
  # Without the window: the account would build Qt for Windows once more in a cache of its own.
  echo "== the Windows suite and packages as an unprivileged account"
  scripts/test-as-user.sh sh -c 'scripts/build-windows.sh --no-ui && scripts/package-windows.sh --no-ui'
fi
