#!/usr/bin/env bash
# The README's demo in one command on a fresh Debian 12 with g++ and cmake: installs what the
# build and the demo's print scheduler need when it is missing (as root, or through sudo), then
# runs `cmake --workflow --preset demo` (which builds into build/demo and runs demo/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# make: cmake's build tool; libcups2-dev: mediareg's library; cups-daemon and cups-client: the
# demo's private print scheduler and the clients it shows (lpadmin, lpoptions, lpstat).
bash tests/install-packages.sh g++ make cmake libcups2-dev cups-daemon cups-client
cmake --workflow --preset demo
