#!/usr/bin/env bash
# Builds LangFiler and starts it in run/, a folder git ignores, so langfile.dat never
# lands in the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --build
echo "Building LangFiler in build/ (quiet; a first build takes a while)..."
# A first build makes the programs only; a build folder set up by scripts/test.sh
# keeps its tests.
if [ -f build/CMakeCache.txt ]; then
  cmake --preset default >/dev/null
else
  cmake --preset default -DLANGFILER_TESTS=OFF -DLANGFILER_BENCH=OFF >/dev/null
fi
cmake --build --preset default -j "$(nproc)" --target langfiler tamzorin >/dev/null
mkdir -p run
cd run
exec ../build/manager/langfiler
