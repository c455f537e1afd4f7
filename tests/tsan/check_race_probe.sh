#!/usr/bin/env bash
# Runs the race probe (its path is the argument) and passes when ThreadSanitizer reported each of
# its races and none of its real hand-overs: a run that hides a known race, or that reports a
# hand-over Qt really makes, fails.
set -uo pipefail
probe=$1
report=$("$probe" 2>&1)
status=0
if ! grep -q '^probe done' <<<"$report"; then
  echo "the probe did not run to its end"
  status=1
fi
# The reports' stacks, gathered first: a grep -q at the end of a pipe would end the grep before
# it early, and under pipefail its broken pipe would count as a miss.
races=$(grep -A40 'WARNING: ThreadSanitizer: data race' <<<"$report")
for race in readAfterUnconnectedEmission readAfterDirectConnection readAfterQueuedCall; do
  if ! grep -q "$race" <<<"$races"; then
    echo "not reported: the race read in $race"
    status=1
  fi
done
for handOver in readHandedOverCall readInvokedFunction; do
  if grep -q "$handOver" <<<"$report"; then
    echo "reported although handed over: $handOver"
    status=1
  fi
done
if [ "$status" != 0 ]; then
  echo "--- the probe's output:"
  echo "$report"
fi
exit $status
