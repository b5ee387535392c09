#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any more named as arguments (a
# second compiler, say), when they are missing. Safe to run any number of times.
#   scripts/system_packages.sh [PACKAGE...]
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libtomlplusplus-dev libssl-dev libgtest-dev
          libicu-dev python3-dev python3-venv "$@")

missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "setup: installing system packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" \
    || { "${sudo_cmd[@]}" apt-get update && "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }
fi
