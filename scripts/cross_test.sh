#!/usr/bin/env bash
# Cross-builds for a Raspberry Pi's architecture with Debian's cross compiler and runs
# every test under qemu-user: ctest starts the test programs through the emulator, and
# binfmt_misc runs the programs that tests start themselves (in a pseudo-terminal, tmux
# or GNU screen). Installs what it needs first (scripts/deps.sh --cross ARCH).
#   scripts/cross_test.sh arm64|armhf
# Fails when a test is skipped while running as root, where every test can run.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
case $arch in
  arm64) format=qemu-aarch64 ;;
  armhf) format=qemu-arm ;;
  *)
    echo "usage: $0 arm64|armhf" >&2
    exit 2
    ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

scripts/deps.sh --cross "$arch"

# The kernel runs the target's programs through qemu only with binfmt_misc mounted and
# qemu's format enabled; a container or a fresh machine may have neither.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  as_root mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if [ "$(cat "$binfmt/status")" != enabled ]; then
  echo 1 | as_root tee "$binfmt/status" >/dev/null
fi
if [ ! -e "$binfmt/$format" ]; then
  # qemu-user-static's install imports its formats; that enables them only where
  # binfmt_misc was mounted then.
  as_root update-binfmts --import "$format" 2>/dev/null || true
  [ -e "$binfmt/$format" ] || as_root update-binfmts --enable "$format"
elif ! grep -qx enabled "$binfmt/$format"; then
  echo 1 | as_root tee "$binfmt/$format" >/dev/null
fi

cmake --preset "$arch"
cmake --build --preset "$arch" -j "$(nproc)"
if ! "build-$arch/manager/langfiler" --version >/dev/null; then
  echo "the $arch langfiler does not run here: is binfmt_misc set up for $format?" >&2
  exit 1
fi

log=build-$arch/ctest.log
ctest --preset "$arch" 2>&1 | tee "$log"
if [ "$(id -u)" -eq 0 ] && grep -q '(Skipped)' "$log"; then
  echo "tests were skipped under $format (every test must run there):" >&2
  grep '(Skipped)' "$log" >&2
  exit 1
fi
