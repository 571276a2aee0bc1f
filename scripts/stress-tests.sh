#!/bin/sh
# Runs the Linux suite (build/) and the Windows suite under Wine (build-windows/) ROUNDS times on
# a loaded machine, to show the tests that fail by chance:
#   scripts/stress-tests.sh [ROUNDS]     (4 without; 2 are enough on 2 cores)
# Each run is "ctest -j" twice the cores, while one busy loop per CPU that nproc reports keeps
# them all busy (under "taskset -c 0,1" nproc reports 2). The Linux suite runs under C.UTF-8 in
# the odd rounds and under tr_TR.UTF-8 in the even ones; the Windows suite always under
# tr_TR.UTF-8, as scripts/build-windows.sh runs it (Wine takes the code page 1254 from it). The
# window's tests for Windows are in it when build-windows/ was built with them
# (KELVARO_WINDOWS_UI=1). Builds what is not built yet, without its tests. Prints each failing
# run's failures with their output, and a line per run at the end; exits 1 when any run failed.
set -e
cd "$(dirname "$0")/.."
rounds="${1:-4}"
case "$rounds" in '' | *[!0-9]*) echo "usage: $0 [ROUNDS]" >&2; exit 2 ;; esac
cores="$(nproc)"
jobs=$((2 * cores))

[ -f build/CTestTestfile.cmake ] || scripts/build.sh
if [ ! -f build-windows/CTestTestfile.cmake ]; then
  if [ "${KELVARO_WINDOWS_UI:-0}" = 1 ]; then scripts/build-windows.sh --no-test
  else scripts/build-windows.sh --no-ui --no-test; fi
fi
. scripts/wine-env.sh
wine_make_prefix
ui="$(sed -n 's/^KELVARO_WITH_UI:BOOL=//p' build-windows/CMakeCache.txt)"

logs="$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-stress.XXXXXX")"
loops=""
child=""
stop() {
  for pid in $loops $child; do kill "$pid" 2>/dev/null || true; done
  wine_stop_server
}
trap stop EXIT
trap 'exit 130' INT TERM
i=0
while [ "$i" -lt "$cores" ]; do
  sh -c 'while :; do :; done' &
  loops="$loops $!"
  i=$((i + 1))
done

# The failing tests' own sections of a ctest log, then its list of failures.
failures() {
  awk '/^ *Start +[0-9]+:/ { show = 0; next }
       /^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/) }
       /^The following tests FAILED:/ { show = 1 }
       show' "$1"
}

summary=""
failed=0
run() {  # run NAME LOCALE DIR WRAPPER...
  name="$1" locale="$2" dir="$3"
  shift 3
  log="$logs/$name.log"
  start="$(date +%s)"
  # In the background, so that an interrupt is taken at once.
  (cd "$dir" && export LC_ALL="$locale" && exec "$@" ctest --output-on-failure -j"$jobs" >"$log" 2>&1) &
  child=$!
  if wait "$child"; then
    result="passed"
  else
    result="FAILED"
    failed=1
    echo "== $name: failures"
    failures "$log"
  fi
  line="$name ($locale, -j$jobs on $cores cores): $result in $(($(date +%s) - start)) s"
  echo "== $line"
  summary="$summary$line
"
}

round=1
while [ "$round" -le "$rounds" ]; do
  if [ $((round % 2)) -eq 0 ]; then locale=tr_TR.UTF-8; else locale=C.UTF-8; fi
  run "round-$round-linux" "$locale" build env QT_QPA_PLATFORM=offscreen
  # Each Windows round in a Wine session of its own, on an X display when it has the window's
  # tests (see scripts/wine-session.sh).
  if [ "$ui" = ON ]; then display=--display; else display=""; fi
  run "round-$round-windows" tr_TR.UTF-8 build-windows ../scripts/wine-session.sh $display
  round=$((round + 1))
done
echo "== stress: $rounds rounds; logs in $logs"
printf '%s' "$summary"
exit "$failed"
