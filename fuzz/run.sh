#!/bin/sh
# Runs every fuzz target for SECONDS each (default 20) from the committed seeds, in a scratch
# corpus so the committed one stays small. Any crash or broken invariant fails the run.
#   fuzz/run.sh build-fuzz 20
set -eu
BUILD=$(cd "${1:-build-fuzz}" && pwd)
SECONDS_EACH=${2:-20}
SEEDS=$(cd "$(dirname "$0")/corpus" && pwd)
WORK=$(mktemp -d /tmp/scrivo-fuzz-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export TMPDIR=${FUZZ_TMPDIR:-/dev/shm}
[ -w "$TMPDIR" ] || export TMPDIR=/tmp
status=0
for target in ansi key_decoder telnet line_editor load header session utf8 spy text full_screen upload; do
  mkdir -p "$WORK/$target"
  cp "$SEEDS/$target"/* "$WORK/$target/"
  if "$BUILD/fuzz/fuzz_$target" "$WORK/$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
      -artifact_prefix="$WORK/crash-$target-" >"$WORK/$target.log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$WORK/$target.log" | awk '{print $2}')
    cov=$(grep 'DONE' "$WORK/$target.log" | sed 's/.*cov: \([0-9]*\).*/\1/')
    echo "fuzz_$target: $runs runs in ${SECONDS_EACH} s, coverage $cov, clean"
  else
    echo "fuzz_$target: FAILED"
    grep -E 'invariant|ERROR|SUMMARY' "$WORK/$target.log" | head -5
    for f in "$WORK"/crash-"$target"-*; do [ -e "$f" ] && od -c "$f" | head -5; done
    status=1
  fi
done
exit $status
