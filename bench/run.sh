#!/usr/bin/env bash
# Benchmark of both tools against a plain durable copy of the same files. Not a test: it prints
# timings so that the cost of a run can be watched as the code changes.
#   bench/run.sh [runs]        (default 100 runs per measurement)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
runs=${1:-100}
build=$src/build/bench
root=$build/sandbox
model=kx230
inf=$root/$model/inf

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_TESTS=OFF \
  -DCV_INSTALL_ROOT="$root" >/dev/null
cmake --build "$build" -j2 >/dev/null

bin=$build/bin
mkdir -p "$bin"
ln -sf "$build/settool/cvsettool" "$bin/cvsettool_$model"
ln -sf "$build/labelsizer/labelsizer" "$bin/labelsizer_$model"
export PATH="$bin:$PATH"

lay_sample() {
  rm -rf "${root:?}/$model"
  mkdir -p "$inf" "$root/$model/lpd"
  cp "$src/samples/$model/inf/"* "$inf/"
  cp "$build/mediareg/mediareg" "$root/$model/lpd/mediareg"
}

# Average wall time in milliseconds of `runs` executions of the given shell command.
time_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do eval "$1"; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%8.3f ms", ns / n / 1e6 }'
}

# A durable copy: read the file, write a new one synced to disk, rename it into place.
durable_copy() { dd if="$1" of="$1.bench" conv=fsync status=none && mv -f "$1.bench" "$1"; }

report() { printf '%-58s %s\n' "$1" "$2"; }

echo "Each figure is the mean of $runs runs."
lay_sample
report "settings run: cvsettool -copy 2 -half DITHER" \
  "$(time_ms "cvsettool_$model -P KX230 -copy 2 -half DITHER")"
report "baseline: read capability file + durable copy of settings" \
  "$(time_ms "cat $inf/cv${model}func >/dev/null; durable_copy $inf/cv${model}rc")"
report "full usage listing (sample model)" "$(time_ms "cvsettool_$model -P KX230 >/dev/null")"

# Tables of 100,000 lines: custom labels in the capability file, lines in both paper tables.
big=100000
awk -v n=$big 'BEGIN { for (i = 0; i < n; i++) printf "CvL0A1D046%05X/Label%05d\n", i, i }' \
  >>"$inf/cv${model}func"
awk -v n=$big 'BEGIN { for (i = 0; i < n; i++) printf "CvL0A1D046%05X/Label%05d:\t306\t754\n", i, i }' \
  >>"$inf/paperinf$model"
awk -v n=$big 'BEGIN { for (i = 0; i < n; i++) printf "CvL0A1D046%05X:\t4.32\t8.40\t77.76\t189.72\n", i }' \
  >>"$inf/ImagingArea"
runs_big=$(( runs < 10 ? runs : 10 ))
saved_runs=$runs
runs=$runs_big
echo "With $big custom labels and table lines (mean of $runs runs):"
report "full usage listing" "$(time_ms "cvsettool_$model -P KX230 >/dev/null")"
report "settings run" "$(time_ms "cvsettool_$model -P KX230 -copy 2")"
report "labelsizer add + delete of one format" \
  "$(time_ms "labelsizer_$model -P KX230 -n Bench -w 29 -h 70 >/dev/null 2>&1 && labelsizer_$model -P KX230 -d Bench >/dev/null 2>&1")"
report "baseline: durable copy of the four files, twice" \
  "$(time_ms "for f in cv${model}func paperinf$model ImagingArea cv${model}rc; do durable_copy $inf/\$f; durable_copy $inf/\$f; done")"
runs=$saved_runs
