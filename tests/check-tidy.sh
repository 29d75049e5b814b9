#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every C++ source of the project, with the
# compile commands of a plain configure in build/tidy. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCV_INSTALL_ROOT="$PWD/build/tidy/sandbox" >/dev/null
mapfile -t files < <(git ls-files '*.cc' | grep -v -e '^tests/fuzz/corpus/')
run-clang-tidy -p build/tidy -quiet "${files[@]/#/$PWD/}" >build/tidy/report.txt 2>&1 || {
  grep -E 'warning:|error:' build/tidy/report.txt | sort -u
  echo "clang-tidy: findings above (full report: build/tidy/report.txt)"
  exit 1
}
echo "clang-tidy: ${#files[@]} files clean"
