#!/usr/bin/env bash
# Makes the benchmarks' own virtual environment (default build/bench-venv) with matplotlib
# for the plot and the peer tools the comparison runs. Nothing goes into the project's .venv.
# A package that cannot be installed is reported and left out; the benchmark then notes
# the peer as unavailable.
set -uo pipefail
cd "$(dirname "$0")/.."
PYTHON=${PYTHON:-python3}
venv=${1:-build/bench-venv}
BENCH_PACKAGES=(matplotlib sqlglot sqloxide sqlfluff sqruff)

if ! "$venv/bin/python" -c 'import sys' >/dev/null 2>&1; then
  rm -rf "$venv"
  "$PYTHON" -m venv "$venv" || exit 1
fi
for package in "${BENCH_PACKAGES[@]}"; do
  "$venv/bin/python" -m pip install -q --disable-pip-version-check "$package" \
    || echo "bench_env: $package could not be installed; the benchmark will skip it"
done
"$venv/bin/python" -m pip list --disable-pip-version-check 2>/dev/null \
  | grep -i -E "^($(IFS='|'; echo "${BENCH_PACKAGES[*]}")) " || true
