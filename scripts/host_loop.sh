#!/usr/bin/env bash
# Runs the custom-host tests many times over (default 50) to shake out flaky timing and
# leaked processes, descriptors or threads, which every one of those tests checks for.
# Not part of `make test`; run `make test-setup` first so that both the module and the
# C++ tests are built.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-50}
start=$(date +%s)
for ((i = 1; i <= runs; i++)); do
  build/py/tests/cpp/policy_tests --gtest_filter='Exchange.*:CustomHost.*' --gtest_brief=1 \
    > /dev/null || { echo "run $i: C++ host tests failed"; exit 1; }
  .venv/bin/python -m pytest -q -p no:cacheprovider tests/python/test_custom_host.py \
    > /dev/null || { echo "run $i: Python host tests failed"; exit 1; }
  echo "run $i passed"
done
echo "$runs runs passed in $(($(date +%s) - start)) s"
