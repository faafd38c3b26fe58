#!/bin/sh
# Runs every fuzz target for SECONDS each (default 20) from the committed seeds, the targets
# side by side (as many at once as there are cores), each in a scratch corpus so the committed
# one stays small. A crash, a broken invariant, or one input that runs longer than
# FUZZ_TIMEOUT seconds (default 10: a hang) fails the run; the input is shown and kept in
# BUILD/fuzz-finds/.
#   fuzz/run.sh build-fuzz 20        # as CI runs it
#   fuzz/run.sh build-fuzz 600       # before resolving work on code a target covers
set -eu
BUILD=$(cd "${1:-build-fuzz}" && pwd)
SECONDS_EACH=${2:-20}
TIMEOUT=${FUZZ_TIMEOUT:-10}
SEEDS=$(cd "$(dirname "$0")/corpus" && pwd)
WORK=$(mktemp -d /tmp/scrivo-fuzz-XXXXXX)
FINDS="$BUILD/fuzz-finds"
mkdir -p "$FINDS"
trap 'rm -rf "$WORK"' EXIT
export TMPDIR=${FUZZ_TMPDIR:-/dev/shm}
[ -w "$TMPDIR" ] || export TMPDIR=/tmp
TARGETS="ansi key_decoder telnet line_editor load header session utf8 spy text full_screen upload"
AT_ONCE=$(nproc 2>/dev/null || echo 2)

# One target: its verdict in $WORK/$target.verdict.
run_one() {
  target=$1
  mkdir -p "$WORK/$target"
  cp "$SEEDS/$target"/* "$WORK/$target/"
  # Its own folder, so that the files a target writes never meet another's.
  mkdir -p "$WORK/run-$target"
  if (cd "$WORK/run-$target" && "$BUILD/fuzz/fuzz_$target" "$WORK/$target" -max_total_time="$SECONDS_EACH" \
      -timeout="$TIMEOUT" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$WORK/crash-$target-") \
      >"$WORK/$target.log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$WORK/$target.log" | awk '{print $2}')
    cov=$(grep 'DONE' "$WORK/$target.log" | sed 's/.*cov: \([0-9]*\).*/\1/')
    echo "fuzz_$target: $runs runs in ${SECONDS_EACH} s, coverage $cov, clean" >"$WORK/$target.verdict"
  else
    {
      echo "fuzz_$target: FAILED"
      grep -E 'invariant|ERROR|SUMMARY|timeout' "$WORK/$target.log" | head -5
      for f in "$WORK"/crash-"$target"-*; do
        [ -e "$f" ] || continue
        od -c "$f" | head -5
        cp "$f" "$FINDS/" && echo "kept as $FINDS/$(basename "$f")"
      done
    } >"$WORK/$target.verdict.failed"
  fi
}

running=0
for target in $TARGETS; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$AT_ONCE" ]; then
    wait
    running=0
  fi
done
wait

status=0
for target in $TARGETS; do
  if [ -e "$WORK/$target.verdict" ]; then
    cat "$WORK/$target.verdict"
  else
    cat "$WORK/$target.verdict.failed" 2>/dev/null || echo "fuzz_$target: FAILED (no verdict)"
    status=1
  fi
done
exit $status
