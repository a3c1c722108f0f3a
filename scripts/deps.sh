#!/usr/bin/env bash
# Installs what building and testing need on Debian 12; with --package-checks also the
# tools packaging/install_test.sh checks the Debian package with (lintian, hardening-check).
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libncurses-dev ncurses-base ncurses-term
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
  libcli11-dev nlohmann-json3-dev
  util-linux tmux screen strace man-db groff-base dpkg-dev file bash-completion
)
if [ "${1:-}" = --package-checks ]; then packages+=(lintian devscripts); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt (an unattended upgrade) may hold the dpkg lock for a while: wait for it.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -q
$sudo apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
