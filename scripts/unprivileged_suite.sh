#!/usr/bin/env bash
# Builds the committed checkout as an account that is not root and runs every test as
# it; fails when a test fails or skips. Run as root: it makes the account (langfiler-ci,
# or $LANGFILER_CI_ACCOUNT) with a subordinate uid range for newuidmap, the first time.
#   scripts/unprivileged_suite.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: run as root, which makes the account the suite runs as" >&2
  exit 2
fi
account=${LANGFILER_CI_ACCOUNT:-langfiler-ci}
jobs=${1:-$(nproc)}
id "$account" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$account"
# The tests that need root or a second account use a user namespace of their own, whose
# other accounts come from this range.
if ! grep -q "^$account:" /etc/subuid || ! grep -q "^$account:" /etc/subgid; then
  usermod --add-subuids 200000-265535 --add-subgids 200000-265535 "$account"
fi
home=$(getent passwd "$account" | cut -d: -f6)
source="$home/langfiler"
rm -rf "$source"
git clone --quiet --no-hardlinks . "$source"
chown -R "$account:" "$source"
junit="$source/build/unprivileged-suite.xml"
# As the account alone: none of root's environment (HOME, TMPDIR, ...) comes along.
runuser --login "$account" --command "
  set -euo pipefail
  cd '$source'
  cmake --preset default -DLANGFILER_TESTS=ON -DLANGFILER_BENCH=OFF >/dev/null
  cmake --build --preset default -j $jobs
  ctest --preset default -j $jobs --output-junit '$junit'"
skipped=$(grep -o 'skipped="[0-9]*"' "$junit" | head -1 | tr -dc 0-9)
skips=$(grep -c '^\[  SKIPPED \] [^0-9]' "$junit" || true)
if [ "${skipped:-1}" -ne 0 ] || [ "$skips" -ne 0 ]; then
  echo "unprivileged suite: tests skipped as $account:" >&2
  grep '^\[  SKIPPED \] [^0-9]' "$junit" | sort -u >&2
  exit 1
fi
echo "unprivileged suite: every test ran and passed as $account"
