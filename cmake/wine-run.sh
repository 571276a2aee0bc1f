#!/bin/sh
# Runs a Windows program under Wine in the build's own Wine prefix (made by
# scripts/build-windows.sh, see scripts/wine-env.sh): the emulator through which CTest starts
# the Windows build's tests. A program that fails is never silent: Wine's own words on one it
# could not start (a DLL not found, the page Windows fixes already taken) come on stderr, and a
# last line there gives the exit status.
#
# Wine's own end of a program can fail after the program itself has ended: on a loaded machine
# the wineserver kills (SIGKILL) a process whose Unix side is still exiting a moment after its
# last thread ended, and glibc's exit may assert in _dl_fini ("dl-fini.c: 87") while Wine's
# other threads of the process are being ended. Neither says anything of the test, so a test
# run (--gtest_filter) also writes GoogleTest's XML report, and after exactly such an end (the
# SIGKILL, or that assertion as the last line of its stderr) the run counts as the report says:
# passed only when it is there and every test in it passed. The program's own exit status
# counts in every other case.
#
# Wine runs through wine-layout.sh: without Linux's address randomization, so that no process
# it starts fails to map the page that Windows keeps at a fixed address (see there). Where the
# system refuses that, such a start still says why on stderr: Wine's own words on it are in
# err+virtual.
: "${WINEPREFIX:=${KELVARO_BUILD_WINEPREFIX:-${KELVARO_CACHE:-$HOME/.cache/kelvaro}/wine}}"
: "${WINEDEBUG:=-all,err+module,err+virtual}"
export WINEPREFIX WINEDEBUG
layout="$(dirname "$0")/wine-layout.sh"

case " $* " in
  *" --gtest_filter="*) ;;
  *) "$layout" wine "$@"; status=$?
     [ "$status" -eq 0 ] || echo "wine-run.sh: $1 ended with exit status $status" >&2
     exit "$status" ;;
esac

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-wine-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkfifo "$work/stderr.fifo"
# stderr goes on as it comes, and is kept to be looked at afterwards.
tee "$work/stderr" <"$work/stderr.fifo" >&2 &
tee=$!
"$layout" wine "$@" --gtest_output="xml:Z:$work/report.xml" 2>"$work/stderr.fifo"
status=$?
wait "$tee"
if [ "$status" -ne 0 ]; then
  echo "wine-run.sh: $1 ended with exit status $status" >&2
  exitFault=""
  if [ "$status" -eq 137 ]; then
    exitFault="killed by the wineserver"
  elif [ "$status" -eq 134 ] &&  # the last line but the shell's own word for the signal
    grep -v -x -E 'Aborted( \(core dumped\))?' "$work/stderr" | tail -n 1 |
    grep -q "dl-fini.c: .*_dl_fini: Assertion"; then
    exitFault="glibc's exit assertion in _dl_fini"
  fi
  if [ -n "$exitFault" ] && [ -f "$work/report.xml" ] &&
    grep -q '<testsuites tests="[1-9][0-9]*" failures="0" disabled="[0-9]*" errors="0"' \
      "$work/report.xml"; then
    echo "wine-run.sh: the end under Wine failed ($exitFault) after the program had ended;" \
      "its GoogleTest report says every test passed" >&2
    status=0
  fi
fi
exit "$status"
