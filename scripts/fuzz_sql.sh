#!/usr/bin/env bash
# Builds the SQL front end's libFuzzer target with clang, ASan and UBSan in its own
# folder (build/fuzz-sql, outside every CMake build) and runs it.
#   scripts/fuzz_sql.sh [seconds=600] [jobs=1]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
jobs=${2:-1}
out=${FUZZ_SQL_DIR:-$root/build/fuzz-sql}
mkdir -p "$out/corpus" "$out/artifacts"

compiler=$("$root/scripts/clang.sh" --runtime)
flags=(-std=c++2b -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -I"$root/src")
mapfile -t sources < <(find "$root/src/sql" -name '*.cpp' | sort)
"$compiler" "${flags[@]}" "${sources[@]}" "$root/fuzz/sql/fuzz_sql.cpp" -o "$out/fuzz_sql"

# Seeds stay small in the repository; what the fuzzer learns stays in the build folder.
cp -n "$root"/fuzz/sql/seeds/*.sql "$out/corpus/" 2>/dev/null || true
cd "$out"
UBSAN_OPTIONS=print_stacktrace=1 ./fuzz_sql -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -dict="$root/fuzz/sql/sql.dict" -artifact_prefix="$out/artifacts/" \
  -jobs="$jobs" -workers="$jobs" -print_final_stats=1 corpus
