#!/usr/bin/env bash
# A short scripted session with both tools on the kx230 sample model, in a sandbox install root,
# with a print scheduler of its own (queue KX230 from the model's PPD) in the build folder.
#   demo/run.sh <folder with the built tools> <sandbox install root>
# The tools must have been built for that root (the "demo" preset does both). bash demo/run-demo.sh
# installs what the demo needs first (libcups2-dev, cups-daemon, cups-client).
set -euo pipefail

tools=$1
root=$2
here=$(cd "$(dirname "$0")/.." && pwd)
model=kx230
inf=$root/$model/inf

# Lay out the model afresh: its sample files, and the built mediareg as its companion program.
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

# The private scheduler: in the build folder, listening only on a Unix socket there (a folder
# under /tmp when the build folder's path is too long for a socket address); stopped on exit,
# whatever happens.
# shellcheck source=../tests/support/private-cupsd.sh
. "$here/tests/support/private-cupsd.sh"
cups=$tools/cups
if [ $((${#cups} + 5)) -gt 107 ]; then
  cups=$(mktemp -d /tmp/cv-demo-cupsd.XXXXXX)
  trap 'private_cupsd_stop; rm -rf "$cups"' EXIT
else
  trap private_cupsd_stop EXIT
fi
private_cupsd_start "$cups"
# lpadmin lives in /usr/sbin, which an ordinary user's PATH lacks on Debian.
if ! /usr/sbin/lpadmin -p KX230 -E -v file:///dev/null -P "$here/samples/$model/ppd/KX230.ppd" 2>"$cups/lpadmin.err"; then
  cat "$cups/lpadmin.err" >&2
  exit 1
fi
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
echo "Print scheduler: $CUPS_SERVER (queue KX230 from samples/$model/ppd/KX230.ppd)"
step cvsettool_$model
step cvsettool_$model -P KX230
show "$inf/cv${model}rc"
step cvsettool_$model -P KX230 -copy 3 -media 62x29 -half DITHER
show "$inf/cv${model}rc"
step cvsettool_$model -P KX230 -copy 5000
step cvsettool_$model -P KX230 -media 12Dia

step lpoptions -p KX230 -l
step labelsizer_$model -P KX230 -n "New Label Format" -w 29 -h 70
step lpoptions -p KX230 -l
# The scheduler's copy of the queue's PPD: the label's four entries under its identifier.
id=$(sed -n 's|/New Label Format$||p' "$inf/cv${model}func")
printf '\n\033[1m$ grep %s %s\033[0m\n' "$id" "${cups#"$here"/}/ppd/KX230.ppd"
grep -F "$id" "$cups/ppd/KX230.ppd"
step cvsettool_$model -P KX230 -media "New Label Format"
for f in "cv${model}func" "cv${model}rc" "paperinf$model" ImagingArea; do show "$inf/$f"; done
step labelsizer_$model -P KX230 -d "New Label Format"
step lpoptions -p KX230 -l
for f in "cv${model}func" "cv${model}rc" "paperinf$model" ImagingArea; do show "$inf/$f"; done
step labelsizer_$model -P KX230 -d "New Label Format"
