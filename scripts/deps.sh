#!/usr/bin/env bash
# Installs what building and testing need on Debian 12.
#   scripts/deps.sh --build            only what building the two programs needs (and
#                                      man, to read their manual pages)
#   scripts/deps.sh                    the native build and tests
#   scripts/deps.sh --package-checks   also the tools packaging/install_test.sh checks the
#                                      Debian package with (lintian, hardening-check)
#   scripts/deps.sh --cross ARCH       also Debian's cross compiler for ARCH (arm64 or armhf),
#                                      the ARCH libraries and qemu-user to run its tests
set -euo pipefail
build_packages=(
  build-essential cmake pkg-config dpkg-dev
  libncurses-dev ncurses-base ncurses-term libvterm-dev libcli11-dev rapidjson-dev
  man-db groff-base
)
# The tests (and a second JSON library they read the export with), the benchmarks, the
# second compiler, the fuzzers, the format and naming checks.
test_packages=(
  clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  util-linux tmux screen file bash-completion strace jq dosfstools fusefat uidmap
)
packages=("${build_packages[@]}" "${test_packages[@]}")
usage="usage: $0 [--build | --package-checks | --cross arm64|armhf]"
foreign_arch=""
case "${1:-}" in
  "") ;;
  --build) packages=("${build_packages[@]}") ;;
  --package-checks) packages+=(lintian devscripts) ;;
  --cross)
    foreign_arch=${2:-}
    case $foreign_arch in
      arm64) packages+=(g++-aarch64-linux-gnu) ;;
      armhf) packages+=(g++-arm-linux-gnueabihf) ;;
      *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
    packages+=(qemu-user-static binfmt-support)
    # The target's libraries beside the machine's own (Debian multiarch).
    for p in libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libstdc++6; do
      packages+=("$p:$foreign_arch")
    done
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ -n "$foreign_arch" ] && ! dpkg --print-foreign-architectures | grep -qx "$foreign_arch"; then
  $sudo dpkg --add-architecture "$foreign_arch"
fi
# Another apt (an unattended upgrade) may hold the dpkg lock for a while: wait for it.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -q
$sudo apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
