#!/usr/bin/env bash
# Builds the project and runs every test: the format and static checks, a short run of the fuzz
# targets, the ordinary build, then the sanitizer build.
# Installs the Debian packages the tests need when they are missing (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

# groff and man: the man page checks; dpkg-dev: the .deb's dependencies; bash-completion: its loader;
# file: cpack's search for the programs whose debug info goes into the debug symbols package;
# git: the package's time stamp and the reproducible-build test; lintian and devscripts
# (hardening-check): the checks of the release package; strace: the fault tests; clang and its
# runtime libraries (libFuzzer, the sanitizers): the fuzz targets; libcups2-dev: mediareg's
# library; cups-daemon and cups-client: the private print scheduler of the CUPS tests and the
# clients they run (lpadmin, lpoptions, lp, lpstat, cancel, cupstestppd); clang-format and
# clang-tidy: the format and static checks.
packages=(g++ make cmake libgtest-dev libgmock-dev groff-base man-db dpkg-dev bash-completion
          file git lintian devscripts strace clang libclang-rt-14-dev
          libcups2-dev cups-daemon cups-client clang-format clang-tidy)
bash tests/install-packages.sh "${packages[@]}"

# Each stage says how long it took, so a slow one stands out in CI's log.
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "stage $name: $((SECONDS - start)) s"
}

# The tree as .clang-format wants it, and clang-tidy's bugprone and performance checks.
stage format bash tests/check-format.sh
stage tidy bash tests/check-tidy.sh
# The fuzz targets built with clang and libFuzzer, each run for a few seconds; the corpus replay
# tests of the two builds below run the committed inputs.
stage fuzz bash tests/fuzz/run.sh 5
stage test cmake --workflow --preset test
stage sanitize cmake --workflow --preset sanitize
