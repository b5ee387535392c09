#!/usr/bin/env bash
# Installs what the build needs when it is missing, then builds and installs the
# extension into the current python3. Safe to run any number of times.
set -euo pipefail
cd "$(dirname "$0")/.."

SYSTEM_PACKAGES=(g++ cmake ninja-build pkg-config libtomlplusplus-dev libssl-dev libgtest-dev)
PYTHON_PACKAGES=(scikit-build-core pytest)

missing=()
for pkg in "${SYSTEM_PACKAGES[@]}"; do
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

missing=()
for pkg in "${PYTHON_PACKAGES[@]}"; do
  python3 -m pip show -q "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "setup: installing python packages: ${missing[*]}"
  python3 -m pip install -q "${missing[@]}"
fi

# cmake and ninja may come from pip or from the system; scikit-build-core finds either.
python3 -m pip install -q --no-build-isolation --no-deps .
