#!/usr/bin/env bash
# Runs one test program on a virtual X server of its own (1600 by 1200, 24-bit),
# so tests of real window positions need no display. Test suites run in
# parallel, and two xvfb-run calls can race for the same free display number;
# the one that loses is started again on another number.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=1
for attempt in 1 2 3 4 5; do
  xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$@" 2>"$log"
  status=$?
  cat "$log" >&2
  if [ "$status" -ne 0 ] && grep -q "Xvfb failed to start" "$log"; then
    sleep "$attempt"
    continue
  fi
  break
done
exit "$status"
