#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for FUZZ_SECONDS (default 20), as many at a time as there are
# processors, each on a scratch copy of its corpus so that the repository's corpus stays as it
# is. Exits non-zero when a target finds a crash, printing where the reproducer was saved; a
# reproducer belongs in fuzz/corpus/<Name>/crash-<what> once the fault is mended.
# FUZZ_BUILD_DIR chooses another build directory; reproducers and logs of failed targets are
# kept in its fuzz-crashes/ folder.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-20}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=$(nproc)

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DKELVARO_FUZZ=ON -DKELVARO_WITH_UI=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/fuzz-configure.log" 2>&1 ||
  { tail -n 40 "$build/fuzz-configure.log"; exit 1; }
cmake --build "$build" --target fuzz-targets -j"$jobs" >"$build/fuzz-build.log" 2>&1 ||
  { tail -n 40 "$build/fuzz-build.log"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=$(ls fuzz/corpus)

# One target: a scratch corpus, then libFuzzer for the given time; crashes land in its own
# folder, and the target's log is kept beside them.
run_one() {
  name=$1
  lower=$(echo "$name" | tr 'A-Z' 'a-z')
  mkdir -p "$work/$name/corpus" "$work/$name/crashes"
  cp -R "fuzz/corpus/$name/." "$work/$name/corpus/"
  if "$build/fuzz/fuzz-$lower" "$work/$name/corpus" \
      -max_total_time="$seconds" -artifact_prefix="$work/$name/crashes/" \
      -print_final_stats=1 >"$work/$name/log" 2>&1; then
    echo "ok      $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "$work/$name/log" | grep -o '[0-9]*$') runs"
  else
    echo "FAILED  $name"
    grep -m3 -E 'ERROR|property violated|runtime error' "$work/$name/log" | sed 's/^/        /'
    keep=$build/fuzz-crashes/$name
    mkdir -p "$keep"
    for f in "$work/$name/crashes/"*; do
      [ -e "$f" ] && cp "$f" "$keep/" && echo "        reproducer: $keep/$(basename "$f")"
    done
    cp "$work/$name/log" "$keep/log"
    echo "        log: $keep/log"
    return 1
  fi
}

echo "fuzzing each target for ${seconds}s, $jobs at a time"
failed=0
running=0
for name in $names; do
  (if run_one "$name" >"$work/$name.result" 2>&1; then echo 0; else echo 1; fi >"$work/$name.rc") &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait
for name in $names; do
  cat "$work/$name.result"
  [ "$(cat "$work/$name.rc")" = 0 ] || failed=1
done
exit $failed
