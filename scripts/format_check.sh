#!/usr/bin/env bash
# Fails, naming each file, when a tracked C++ file is not as clang-format (the
# .clang-format at the root) would write it. Changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "format check: the files above differ from clang-format's layout" >&2
  exit 1
fi
