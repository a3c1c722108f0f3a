#!/usr/bin/env bash
# Builds the whole tree with clang as well as g++: the default and sanitize presets
# again under clang, with their tests, and every fuzz target (the fuzz preset is
# clang's alone), so that neither compiler's build breaks unseen.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

cmake --preset clang
cmake --build --preset clang -j "$jobs"
ctest --preset clang

cmake --preset clang-sanitize
cmake --build --preset clang-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset clang-sanitize

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
