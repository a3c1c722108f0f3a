#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each for a bounded time.
# Exits non-zero on any finding; its input is kept in build-fuzz/findings/.
# FUZZ_SECONDS sets the time per target (default 20, about a minute in all).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${FUZZ_SECONDS:-20}"
targets=(record_drawing key_stream import_document shared_append damaged_set ansi_preview frame_writer)

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

# The targets work in their current directory, so every path handed to them is absolute.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$root/build-fuzz/findings"
mkdir -p "$findings"

# Long inputs early for the records (the list pages past ten), sooner than usual elsewhere.
declare -A options=(
  [record_drawing]="-max_len=27000 -len_control=0"
  [key_stream]="-max_len=4200 -len_control=10"
  [import_document]="-max_len=16384 -len_control=10"
  [shared_append]="-max_len=8192 -len_control=10"
  [damaged_set]="-max_len=8192 -len_control=10"
  [ansi_preview]="-max_len=4096 -len_control=10"
  [frame_writer]="-max_len=4000 -len_control=10"
)
failed=()
for target in "${targets[@]}"; do
  # New inputs go to a copy; the repository's corpus is only read.
  mkdir -p "$work/$target" "$work/tmp-$target"
  cp "$root/fuzz/corpus/$target/"* "$work/$target/"
  echo "== $target: ${seconds}s"
  if ! TMPDIR="$work/tmp-$target" "$root/build-fuzz/fuzz/${target}_fuzz" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 ${options[$target]} \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$work/$target" "$root/fuzz/corpus/$target"; then
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz findings in: ${failed[*]} (inputs in $findings)" >&2
  exit 1
fi
echo "fuzz: no findings"
