#!/usr/bin/env bash
# Prints the clang++ the project builds with besides GCC (make test-clang, the fuzz
# harnesses), installing it first when it is missing. Debian 12's clang 14 to 16 announce
# C++20 concepts as incomplete, so libstdc++ 12 hides <expected> from them; clang 19,
# from the same archive, announces them in full and needs no override.
#   scripts/clang.sh [--runtime]   --runtime: also the sanitizer and libFuzzer runtimes
set -euo pipefail
version=19
packages=("clang-$version")
if [ "${1:-}" = --runtime ]; then packages+=("libclang-rt-$version-dev"); fi
"$(dirname "$0")/system_packages.sh" "${packages[@]}" >&2
echo "clang++-$version"
