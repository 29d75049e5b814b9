#!/usr/bin/env bash
# Installs the build into a scratch folder (prefix /usr/local) for the tests that use the
# installed files: completion and man page examples.
#   stage_install.sh BUILD-DIR STAGE-DIR
set -euo pipefail
build=$1 stage=$2
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr/local --component tools >/dev/null
test -x "$stage/usr/local/bin/cvsettool_kx230"
echo "staged in $stage"
