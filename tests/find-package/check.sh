#!/bin/sh
# Builds the program beside this script against an installed Kelvaro and runs it.
#   check.sh --install BUILD WORK   first installs the build tree BUILD's Development part
#                                   into WORK/prefix
#   check.sh --prefix PREFIX WORK   uses what is installed under PREFIX (e.g. an unpacked
#                                   kelvaro-dev package's usr/)
# WORK is a scratch folder of the caller's, emptied first. Exits non-zero on any difference.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
mode="$1" from="$2" work="$3"
rm -rf "$work"
mkdir -p "$work"
case "$mode" in
  --install)
    prefix="$work/prefix"
    cmake --install "$from" --prefix "$prefix" --component Development >/dev/null ;;
  --prefix) prefix="$from" ;;
  *) echo "check.sh: unknown mode $mode" >&2; exit 2 ;;
esac

cmake -S "$here" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

printf 'Code,Name,Price\r\n1001,ELMA,1250\r\n1002,ARMUT,990\r\n' >"$work/stock.csv"
"$work/build/stock-prices" "$work/stock.csv" 1002 1090 >"$work/out"
printf '1001 1250\n1002 1090\n' | cmp - "$work/out" || { echo "unexpected output:" >&2; cat "$work/out" >&2; exit 1; }
printf 'Code,Name,Price\r\n1001,ELMA,1250\r\n1002,ARMUT,1090\r\n' | cmp - "$work/stock.csv" ||
  { echo "the list was not written back as expected" >&2; exit 1; }
echo "find_package(Kelvaro) and Kelvaro::datasets work from $prefix"
