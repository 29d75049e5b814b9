#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang with libFuzzer, ASan and UBSan) and runs each for
# the given number of seconds with its committed corpus and its dictionary.
#   tests/fuzz/run.sh <seconds per target> [target...]
# The committed corpus (tests/fuzz/corpus/<target>) is only read: new inputs are kept in
# build/fuzz/corpus/<target>, which later runs start from too; a crashing input is saved in
# build/fuzz/artifacts/ and each run's log in build/fuzz/logs/. Exits non-zero when a target fails.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: tests/fuzz/run.sh <seconds per target> [target...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings_file capability_file custom_label label_tool_args rewrite)

cmake --workflow --preset fuzz

build=build/fuzz
mkdir -p "$build/artifacts" "$build/logs"
# The targets' scratch files (the rewrite target syncs every file it writes) go to memory when
# it can be had, and are removed at the end even after a crash.
scratch=$(mktemp -d /dev/shm/cv-fuzz-run.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "no fuzz target '$target'" >&2
    status=1
    continue
  fi
  work="$build/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$work"
  result=ok
  TMPDIR="$scratch" "$binary" -max_total_time="$seconds" -timeout=10 -close_fd_mask=3 \
    -print_final_stats=1 -dict="tests/fuzz/$target.dict" \
    -artifact_prefix="$build/artifacts/$target-" "$work" "tests/fuzz/corpus/$target" \
    >"$log" 2>&1 || { result="FAILED, see $log"; status=1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  printf 'fuzz %-12s %s: %s executions in %s s, %s new inputs kept in %s\n' "$target" "$result" \
    "${runs:-?}" "$seconds" "$(find "$work" -type f | wc -l)" "$work"
done
exit $status
