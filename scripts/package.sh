#!/usr/bin/env bash
# Builds what the Debian package holds (the two programs, their manual pages, the
# changelog) in build-package/, without the tests and benchmarks, and makes the .deb
# there. Says what it does, so a first build of a few minutes is no silent wait.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-package
echo "Configuring $tree/ (programs only)..."
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLANGFILER_TESTS=OFF -DLANGFILER_BENCH=OFF >/dev/null
echo "Building langfiler and tamzorin..."
cmake --build "$tree" -j "$(nproc)" >/dev/null
echo "Packaging..."
(cd "$tree" && cpack -G DEB >/dev/null)
ls "$tree"/brivanta-langkit_*.deb
