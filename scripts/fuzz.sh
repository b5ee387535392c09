#!/usr/bin/env bash
# Runs every fuzz harness for the given number of seconds each (default 300).
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-300}
./fuzz_json.sh "$seconds"
./fuzz_sql.sh "$seconds"
