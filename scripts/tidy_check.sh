#!/usr/bin/env bash
# Fails, naming each place, when clang-tidy (the .clang-tidy at the root: the naming
# rule) warns about a line of this tree. Reads build/compile_commands.json, so it runs
# after a build of the default preset. Changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
database=build/compile_commands.json
[[ -f $database ]] || { echo "tidy check: $database is missing; build the default preset first" >&2; exit 1; }
# The files that the build compiles (the fuzz targets have a preset of their own).
mapfile -t files < <(git ls-files '*.cpp' | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$database" && echo "$f"
done)
# clang-tidy 14 also names what the compiler makes up (the requires-expressions of the
# standard library, with no place; the loop counters "__i0" of an array member's
# implicit copy): only warnings at a place in this tree, on names written there, count.
found=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 8 clang-tidy -p build --quiet --header-filter="^$PWD/(cli|manager|menuset|platform|screenkit|store|terminal|testing|bench)/" 2>/dev/null |
  grep -E "^$PWD/[^:]+:[0-9]+:[0-9]+: (warning|error):" | grep -v "'__" | sort -u || true)
if [[ -n $found ]]; then
  echo "$found" >&2
  echo "tidy check: the places above break the naming rule of .clang-tidy" >&2
  exit 1
fi
echo "tidy check: ${#files[@]} files as .clang-tidy asks"
