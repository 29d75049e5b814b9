#!/usr/bin/env bash
# A short scripted session with both tools on the kx230 sample model, in a sandbox install root.
#   demo/run.sh <folder with the built tools> <sandbox install root>
# The tools must have been built for that root (the "demo" preset does both).
set -euo pipefail

tools=$1
root=$2
here=$(cd "$(dirname "$0")/.." && pwd)
model=kx230
inf=$root/$model/inf

# Lay out the model afresh: its sample files, and the companion program stand-in.
rm -rf "${root:?}/$model"
mkdir -p "$inf" "$root/$model/lpd"
cp "$here/samples/$model/inf/"* "$inf/"
cp "$tools/mediareg/mediareg" "$root/$model/lpd/mediareg"

# Installed tools carry the model in their name; give the built ones those names.
bin=$root/bin
mkdir -p "$bin"
ln -sf "$tools/settool/cvsettool" "$bin/cvsettool_$model"
ln -sf "$tools/labelsizer/labelsizer" "$bin/labelsizer_$model"
export PATH="$bin:$PATH"
cd "$root"

# Shows a command as one would type it, runs it, and shows a failing exit status.
step() {
  local shown="" arg
  for arg in "$@"; do
    case $arg in *[[:space:]]*) shown+=" \"$arg\"" ;; *) shown+=" $arg" ;; esac
  done
  printf '\n\033[1m$%s\033[0m\n' "$shown"
  "$@" || printf '(exit status %d)\n' "$?"
}
show() { printf '\n\033[1m$ cat %s\033[0m\n' "${1#"$root"/}"; cat "$1"; }

echo "Sandbox install root: $root"
step cvsettool_$model
step cvsettool_$model -P KX230
show "$inf/cv${model}rc"
step cvsettool_$model -P KX230 -copy 3 -media 62x29 -half DITHER
show "$inf/cv${model}rc"
step cvsettool_$model -P KX230 -copy 5000
step cvsettool_$model -P KX230 -media 12Dia

step labelsizer_$model -P KX230 -n "New Label Format" -w 29 -h 70
step cvsettool_$model -P KX230 -media "New Label Format"
for f in "cv${model}func" "cv${model}rc" "paperinf$model" ImagingArea; do show "$inf/$f"; done
step labelsizer_$model -P KX230 -d "New Label Format"
for f in "cv${model}func" "cv${model}rc" "paperinf$model" ImagingArea; do show "$inf/$f"; done
step labelsizer_$model -P KX230 -d "New Label Format"
