#!/usr/bin/env bash
# Builds the libraries and their C++ unit tests in a build tree of their own, without the
# Python module, warnings as errors, and runs the tests. The builds besides the default
# one (another compiler, the portable paths) are made this way.
#   scripts/unit_build.sh BUILD_DIR [CMAKE_ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRILO_BUILD_MODULE=OFF \
  -DRILO_BUILD_TESTS=ON -DRILO_WARNINGS_AS_ERRORS=ON "$@"
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
