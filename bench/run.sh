#!/usr/bin/env bash
# Benchmark of both tools against the floor program (bench/floor.c), which does the same durable
# work with no parsing at all, and of mediareg's add through a private print scheduler against the
# print system's own floor. Each row times a tool and its reference side by side in one run: rounds
# of hyperfine that alternate which side goes first, every run on fresh copies of the same files
# (the sample PPD back on the queue for mediareg's row), medians over all runs. Only the ratios
# mean anything: timings drift between machines and between minutes. Not a test: CI does not run
# it.
#
#   bench/run.sh [runs]     runs per side and row, at least 15 (default 21)
#
# CV_BENCH_DIR names the work folder (default /dev/shm/corvane-label-bench, no blanks). It should be
# on a tmpfs, so that the disk's fsync noise does not swamp the difference (both sides make the
# same fsyncs). The folder is emptied first and left behind for a look; the build goes to
# build/bench with the release preset's flags.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
runs=${1:-21}
if ! [[ $runs =~ ^[0-9]+$ ]] || ((runs < 15)); then
  echo "usage: bench/run.sh [runs, at least 15]" >&2
  exit 2
fi
work=${CV_BENCH_DIR:-/dev/shm/corvane-label-bench}
build=$src/build/bench
model=kx230
printer=KX230

# ---- Tools: hyperfine and GNU time are Debian packages, as are the print scheduler and libcups ----
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v cc >/dev/null || need+=(gcc)
[ -x /usr/sbin/cupsd ] || need+=(cups-daemon)
[ -x /usr/sbin/lpadmin ] || need+=(cups-client)
[ -e /usr/include/cups/cups.h ] || need+=(libcups2-dev)
[ -e /usr/lib/x86_64-linux-gnu/libc.a ] || [ -n "$(find /usr/lib -name libc.a -print -quit)" ] ||
  need+=(libc6-dev)
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing ${need[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

rm -rf "$work"
mkdir -p "$work"
fs=$(stat -f -c %T "$work")
[ "$fs" = tmpfs ] || echo "warning: $work is on $fs, not a tmpfs: fsync will swamp the figures" >&2

root=$work/root
inf=$root/$model/inf
bin=$work/bin
companion=$root/$model/lpd/mediareg
mkdir -p "$inf" "$(dirname "$companion")" "$bin" "$work/times"

# ---- Build: the release preset, its install root moved into the work folder ----
cmake --preset release -B "$build" -DCV_INSTALL_ROOT="$root" >/dev/null
cmake --build "$build" -j2 --target cvsettool labelsizer mediareg >/dev/null
cp "$build/settool/cvsettool" "$bin/cvsettool_$model"
cp "$build/labelsizer/labelsizer" "$bin/labelsizer_$model"
# The Debian package's build, which keeps the shared C library, for one row of its own.
cmake --preset package -B "$build-package" -DCV_INSTALL_ROOT="$root" >/dev/null
cmake --build "$build-package" -j2 --target cvsettool >/dev/null
mkdir -p "$bin/package"
cp "$build-package/settool/cvsettool" "$bin/package/cvsettool_$model"
cc -O2 -Wall -Wextra -static -o "$bin/floor" bench/floor.c
cc -O2 -Wall -Wextra -static -o "$companion" bench/companion.c

# ---- Fixtures: the sample model with n custom label formats in every table ----
sample=$src/samples/$model/inf
make_fixture() {
  local n=$1 dir=$work/fixtures/$1
  mkdir -p "$dir"
  # Identifier: CvL, name length 0B, width 1D, height 046, then the row number in five hex digits.
  awk '{ print } /^\[CustomTape\]/ { exit }' "$sample/cv${model}func" >"$dir/cv${model}func"
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "CvL0B1D046%05X/Label%06d\n", i, i }' \
    >>"$dir/cv${model}func"
  grep -v CvL "$sample/paperinf$model" >"$dir/paperinf$model"
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "CvL0B1D046%05X/Label%06d:\t306\t754\n", i, i }' \
    >>"$dir/paperinf$model"
  grep -v CvL "$sample/ImagingArea" >"$dir/ImagingArea"
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "CvL0B1D046%05X:\t4.32\t8.40\t77.76\t189.72\n", i }' \
    >>"$dir/ImagingArea"
  cp "$sample/cv${model}rc" "$dir/"
}
sizes=(3 10000 100000)
for n in "${sizes[@]}"; do make_fixture "$n"; done

# Puts the model's files back as the fixture has them (run before every timed run).
reset_command() {
  local dir=$work/fixtures/$1
  echo "cp -f $dir/cv${model}func $dir/cv${model}rc $dir/paperinf$model $dir/ImagingArea $inf/"
}

settool="$bin/cvsettool_$model -P $printer"
settool_package="$bin/package/cvsettool_$model -P $printer"
labelsizer="$bin/labelsizer_$model -P $printer"
floor_settings="$bin/floor settings $inf $inf/cv${model}func $inf/cv${model}rc"
floor_add="$bin/floor add $inf $companion $inf/cv${model}func $inf/paperinf$model $inf/ImagingArea"
floor_delete="$bin/floor delete $inf $companion $inf/cv${model}func $inf/paperinf$model"
cat_listing="$(command -v cat) $inf/cv${model}func $inf/cv${model}rc"

# measure NAME SINK FIXTURE COMMAND REFERENCE: times both commands, `runs` times each (rounded up
# to whole rounds), in rounds of five after two warm-up runs, the rounds alternating which command
# goes first; leaves the run times in ms in $work/times/NAME.{a,b}.
# A sixth argument replaces the fixture's reset as the command run before every timed run.
measure() {
  local name=$1 sink=$2 n=$3 a=$4 b=$5 round first second json=$work/round.json
  local prepare=${6:-$(reset_command "$n")}
  : >"$work/times/$name.a"
  : >"$work/times/$name.b"
  for ((round = 0; round * 5 < runs; round++)); do
    if ((round % 2 == 0)); then first=$a second=$b; else first=$b second=$a; fi
    if ! hyperfine -N --style none --warmup 2 --runs 5 --output "$sink" \
      --prepare "$prepare" --export-json "$json" "$first" "$second" \
      >"$work/hyperfine.log" 2>&1; then
      cat "$work/hyperfine.log" >&2
      exit 1
    fi
    # Each result holds its command and then the list of its run times in seconds.
    awk -v a="$a" -v fa="$work/times/$name.a" -v fb="$work/times/$name.b" '
      /"command":/ { line = $0; sub(/^[^:]*: *"/, "", line); sub(/",? *$/, "", line)
                     file = line == a ? fa : fb }
      /"times":/ { inside = 1; next }
      inside && /\]/ { inside = 0; next }
      inside { value = $0; gsub(/[ ,]/, "", value); printf "%.4f\n", value * 1000 >>file }
    ' "$json"
  done
}

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Peak resident memory in KiB and minor page faults (fresh pages touched): the medians of three
# runs on fresh files, as "KiB faults".
peak_and_faults() {
  local n=$1 i
  shift
  for i in 1 2 3; do
    eval "$(reset_command "$n")"
    /usr/bin/time -f "%M %R" -o "$work/mem.$i" "$@" >/dev/null 2>&1 || true
  done
  echo "$(cut -d' ' -f1 "$work"/mem.[123] | sort -n | sed -n 2p)" \
    "$(cut -d' ' -f2 "$work"/mem.[123] | sort -n | sed -n 2p)"
}

rows=()
# row TEXT A_MS B_MS GOAL: one line of the table, the ratio A/B against the goal "<= x"; a GOAL of
# "-" makes a row for information only.
row() {
  local ratio verdict
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  if [ "$4" = - ]; then
    rows+=("$(printf '| %s | %s | %s | %s | none | for information |' "$1" "$2" "$3" "$ratio")")
    return
  fi
  verdict=$(awk -v r="$ratio" -v g="$4" 'BEGIN { print (r <= g) ? "met" : "NOT MET" }')
  rows+=("$(printf '| %s | %s | %s | %s | <= %s | %s |' "$1" "$2" "$3" "$ratio" "$4" "$verdict")")
}

# ---- mediareg: a private print scheduler with queue BENCH from the sample PPD ----
# The reference is `lpadmin -p BENCH -P` with the PPD that mediareg's add leaves (made by one add
# first): the one request that any change of a queue's PPD costs. Before every run of either side
# the queue gets the sample PPD back.
# shellcheck source=../tests/support/private-cupsd.sh
. "$src/tests/support/private-cupsd.sh"
trap private_cupsd_stop EXIT
private_cupsd_start "$work/cups"
lpadmin=/usr/sbin/lpadmin
sample_ppd=$work/cups-sample.ppd
cp "$src/samples/$model/ppd/KX230.ppd" "$sample_ppd"
"$lpadmin" -p BENCH -E -v file:///dev/null -P "$sample_ppd" 2>/dev/null
mediareg_add="$build/mediareg/mediareg -P BENCH -n Bench -w 29 -h 70 -specid CvL051D0460ABCD -show 0"
$mediareg_add
cp "$work/cups/ppd/BENCH.ppd" "$work/cups-finished.ppd"
grep -q CvL051D0460ABCD "$work/cups-finished.ppd"
reset_queue="$lpadmin -p BENCH -P $sample_ppd"
lpadmin_finished="$lpadmin -p BENCH -P $work/cups-finished.ppd"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Timing with $runs runs per side; this takes a few minutes." >&2

measure copy_small null 3 "$settool -copy 5" "$floor_settings"
measure copy_small_package null 3 "$settool_package -copy 5" "$floor_settings"
measure add_small null 3 "$labelsizer -n Bench -w 29 -h 70" "$floor_add"
measure listing_big pipe 100000 "$settool" "$cat_listing"
measure copy_big null 100000 "$settool -copy 5" "$floor_settings"
measure add_big null 100000 "$labelsizer -n Bench -w 29 -h 70" "$floor_add"
measure delete_big null 100000 "$labelsizer -d Absent" "$floor_delete"
measure copy_mid null 10000 "$settool -copy 5" "$floor_settings"
measure add_mid null 10000 "$labelsizer -n Bench -w 29 -h 70" "$floor_add"
measure mediareg_add null 3 "$mediareg_add" "$lpadmin_finished" "$reset_queue"

declare -A med
for f in "$work"/times/*.a "$work"/times/*.b; do
  key=$(basename "$f")
  med[$key]=$(median "$f")
done

row "cvsettool -copy 5, 3 labels, vs floor" "${med[copy_small.a]}" "${med[copy_small.b]}" 1.25
# The Debian package's build loads the shared C library, as a package should (a static program is
# an error to lintian, and would miss the C library's security updates); the floor is static, so
# this row shows what the dynamic loader costs rather than a goal.
row "cvsettool -copy 5, 3 labels, package build (shared C library), vs floor" \
  "${med[copy_small_package.a]}" "${med[copy_small_package.b]}" -
row "labelsizer add, 3 labels, vs floor" "${med[add_small.a]}" "${med[add_small.b]}" 1.25
row "cvsettool full listing, 100,000 labels, vs cat (both into a pipe)" \
  "${med[listing_big.a]}" "${med[listing_big.b]}" 3
row "cvsettool -copy 5, 100,000 labels, vs floor" "${med[copy_big.a]}" "${med[copy_big.b]}" 3
row "labelsizer add, 100,000-line tables, vs floor" "${med[add_big.a]}" "${med[add_big.b]}" 1.5
row "labelsizer delete of an absent name, 100,000-line tables, vs floor" \
  "${med[delete_big.a]}" "${med[delete_big.b]}" 1.5
row "cvsettool -copy 5, 100,000 vs 10,000 labels" "${med[copy_big.a]}" "${med[copy_mid.a]}" 12
row "labelsizer add, 100,000 vs 10,000 labels" "${med[add_big.a]}" "${med[add_mid.a]}" 12
row "mediareg add through a private scheduler vs lpadmin -P of the same finished PPD" \
  "${med[mediareg_add.a]}" "${med[mediareg_add.b]}" 1.5

read -r ls_small ls_small_faults < <(peak_and_faults 3 $labelsizer -n Bench -w 29 -h 70)
read -r ls_big ls_big_faults < <(peak_and_faults 100000 $labelsizer -n Bench -w 29 -h 70)
read -r st_small st_small_faults < <(peak_and_faults 3 $settool)
read -r st_big st_big_faults < <(peak_and_faults 100000 $settool)
read -r cat_kib cat_faults < <(peak_and_faults 100000 $cat_listing)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "Machine: $(uname -srm), $(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(nproc) cores; $(stat -f -c %T "$work") work folder"
echo "Load average (1, 5, 15 min): $load_before before, $load_after after; $runs runs per side"
echo
echo "| row | tool ms | reference ms | ratio | goal | |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
# "Does not grow": within 1 MiB, the noise of the peak's measure.
printf '| labelsizer add, peak memory, 100,000 vs 3 lines | %s KiB | %s KiB | +%s KiB | does not grow | %s |\n' \
  "$ls_big" "$ls_small" "$((ls_big - ls_small))" \
  "$( ((ls_big - ls_small < 1024)) && echo met || echo "NOT MET")"
printf '| cvsettool full listing, peak memory, 100,000 vs 3 labels | %s KiB | %s KiB | +%s KiB | <= +10 MB | %s |\n' \
  "$st_big" "$st_small" "$((st_big - st_small))" \
  "$( ((st_big - st_small <= 10240)) && echo met || echo "NOT MET")"
echo
echo "Minor page faults (fresh pages touched) of one run: cvsettool full listing $st_small_faults" \
  "(3 labels), $st_big_faults (100,000); cat of the same files $cat_faults;" \
  "labelsizer add $ls_small_faults (3 lines), $ls_big_faults (100,000)."
