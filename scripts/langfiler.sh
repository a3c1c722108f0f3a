#!/usr/bin/env bash
# Builds LangFiler and starts it in run/, a folder git ignores, so langfile.dat never
# lands in the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
echo "Building LangFiler in build/ (quiet; a first build takes a while)..."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target langfiler tamzorin >/dev/null
mkdir -p run
cd run
exec ../build/manager/langfiler
