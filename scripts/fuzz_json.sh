#!/usr/bin/env bash
# Builds the JSON-request and TOML-configuration libFuzzer targets with clang, ASan and
# UBSan in their own folder (build/fuzz-json, outside every CMake build) and runs each.
#   scripts/fuzz_json.sh [seconds per target=300]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
out=${FUZZ_JSON_DIR:-$root/build/fuzz-json}
mkdir -p "$out"

clangxx=$("$root/scripts/clang.sh" --runtime)
flags=(-std=c++2b -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -DTOML_EXCEPTIONS=0 -I"$root/src")
mapfile -t sources < <(find "$root/src/json" "$root/src/glob" "$root/src/policy" \
  "$root/src/rilo/config" "$root/src/rilo/records" -name '*.cpp' | sort)

for target in json config; do
  "$clangxx" "${flags[@]}" "${sources[@]}" "$root/fuzz/$target/fuzz_$target.cpp" \
    -lcrypto -o "$out/fuzz_$target"
  mkdir -p "$out/corpus-$target" "$out/artifacts-$target"
  cp -n "$root"/fuzz/$target/seeds/* "$out/corpus-$target/" 2>/dev/null || true
  (cd "$out" && UBSAN_OPTIONS=print_stacktrace=1 "./fuzz_$target" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=16384 -artifact_prefix="$out/artifacts-$target/" \
    -print_final_stats=1 "corpus-$target")
done
