#!/usr/bin/env bash
# Runs every benchmark program built in the given build directory, one core each.
set -euo pipefail
build_dir=${1:-build/bench}
python=${2:-.venv/bin/python}
status=0
for program in "$build_dir"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  taskset -c 0 "$program" || status=1
done
for script in bench/*.py; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  taskset -c 0 "$python" "$script" || status=1
done
exit $status
