#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Also where scripts/langfiler.sh set build/ up for the programs alone.
cmake --preset default -DLANGFILER_TESTS=ON -DLANGFILER_BENCH=ON
cmake --build --preset default -j "$(nproc)"
ctest --preset default
