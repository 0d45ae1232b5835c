#!/usr/bin/env bash
# Runs the fuzzer for a bounded time from the seed corpus kept in the repository.
# Usage: run_fuzzer.sh FUZZER SEED_DIR DICTIONARY WORK_DIR SECONDS
# TAMBLET_FUZZ_SECONDS in the environment, when set, replaces SECONDS. Inputs the fuzzer
# adds go to WORK_DIR/corpus and are reused by the next run of the same build; a crash or
# a mismatch is written to WORK_DIR/artifacts/ and fails the run; the whole output of the
# last run is in WORK_DIR/last-run.log.
set -euo pipefail
fuzzer=$1 seeds=$2 dict=$3 work=$4
seconds=${TAMBLET_FUZZ_SECONDS:-$5}
mkdir -p "$work/corpus" "$work/artifacts"
if [ -z "$(ls -A "$seeds")" ]; then
  echo "no seed inputs in $seeds" >&2
  exit 1
fi
# The target's scratch files are rewritten for every input: a memory file system, where
# there is one, makes that cheaper.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
echo "fuzzing for $seconds s from $seeds"
# libFuzzer's progress lines and its recommended dictionary stay in the log; the rest
# (the stats, any report) is shown.
timeout --signal=KILL $((seconds + 300)) "$fuzzer" -max_total_time="$seconds" -timeout=10 \
  -max_len=1024 -dict="$dict" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$seeds" 2>&1 |
  tee "$work/last-run.log" |
  awk '/^###### Recommended dictionary/ { skip = 1 }
       !skip && !/^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|RELOAD)/ { print }
       /End of recommended dictionary/ { skip = 0 }'
