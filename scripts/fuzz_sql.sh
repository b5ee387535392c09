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

# std::expected of libstdc++ 12 needs a clang that implements conditionally trivial
# special members (clang 16); such a clang still reports the older concepts level.
compiler=${CXX_FUZZ:-}
if [ -z "$compiler" ]; then
  for candidate in clang++-16 clang++-17 clang++-18 clang++; do
    if command -v "$candidate" >/dev/null; then compiler=$candidate; break; fi
  done
fi
if [ -z "$compiler" ]; then
  echo "fuzz_sql: installing clang-16 and its sanitizer runtimes"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang-16 libclang-rt-16-dev \
    || { "${sudo_cmd[@]}" apt-get update && "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang-16 libclang-rt-16-dev; }
  compiler=clang++-16
fi
flags=(-std=c++2b -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -D__cpp_concepts=202002L -Wno-macro-redefined -I"$root/src")
mapfile -t sources < <(find "$root/src/sql" -name '*.cpp' | sort)
"$compiler" "${flags[@]}" "${sources[@]}" "$root/fuzz/sql/fuzz_sql.cpp" -o "$out/fuzz_sql"

# Seeds stay small in the repository; what the fuzzer learns stays in the build folder.
cp -n "$root"/fuzz/sql/seeds/*.sql "$out/corpus/" 2>/dev/null || true
cd "$out"
UBSAN_OPTIONS=print_stacktrace=1 ./fuzz_sql -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -dict="$root/fuzz/sql/sql.dict" -artifact_prefix="$out/artifacts/" \
  -jobs="$jobs" -workers="$jobs" -print_final_stats=1 corpus
