#!/bin/sh
# Runs a Windows program under Wine in the given prefix:
#   wine.sh PREFIX program.exe [arguments...]
#   wine.sh PREFIX --start    creates the prefix if needed and starts a wineserver that
#                             stays up between runs, and for a minute after the last
#                             (a fresh prefix takes seconds, a run in a warm one a
#                             fraction of a second)
#   wine.sh PREFIX --stop     stops that wineserver
#   wine.sh PREFIX --again-if-not-started program.exe [arguments...]
#                             as the first form, but a run that Wine failed to start is
#                             made again, three runs in all (ctest's runs of the test
#                             executables; the process runner tells such a run apart
#                             itself, and wants the program's standard error as it comes)
# The prefix lives in the build tree, never in the user's home; Wine's own diagnostics
# are off, so that a run's standard error is the program's alone, but for the errors of
# its memory set-up: under load Wine sometimes fails to map a new process's shared data
# and exits with 1 before the program runs, and that line on standard error is how the
# process runner (runtime/testing/child_process/child_process.h) knows to run it again. Neither the server nor
# the system processes of the prefix keep the caller's output open: the test driver
# waits for it to close.
set -eu
prefix=$1
shift
again=
if [ "${1:-}" = --again-if-not-started ]; then
  again=1
  shift
fi
WINEPREFIX=$prefix
WINEDEBUG=-all,err+virtual
export WINEPREFIX WINEDEBUG
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

case "${1:-}" in
  --start)
    # A server already running for the prefix is replaced by one that stays up.
    "$server" -k 2>/dev/null || true
    mkdir -p "$prefix"
    "$server" -p60 </dev/null >/dev/null 2>&1
    "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
    ;;
  --stop)
    "$server" -k 2>/dev/null || true
    ;;
  *)
    mkdir -p "$prefix"
    [ -n "$again" ] || exec "$wine" "$@"
    # Standard error is kept aside until the run ends, to tell Wine's failure to start the
    # program (status 1 and the line of its memory set-up) from the program's own.
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    run=1
    while :; do
      status=0
      "$wine" "$@" 2>"$errors" || status=$?
      if [ "$status" -eq 1 ] && [ "$run" -lt 3 ] && grep -q 'failed to map the shared user data' "$errors"; then
        echo "wine.sh: Wine failed to start $1 (run $run of 3); running it again" >&2
        run=$((run + 1))
        continue
      fi
      cat "$errors" >&2
      exit "$status"
    done
    ;;
esac
