#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not installed yet, with apt-get
# (the package lists updated first), as root or through sudo. Does nothing when all are there.
#   tests/install-packages.sh package...
set -euo pipefail

missing=()
for pkg in "$@"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}; install them as root (sudo is not available)" >&2
    exit 1
  fi
  sudo=sudo
fi
echo "Installing missing packages: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
