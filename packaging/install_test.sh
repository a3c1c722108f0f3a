#!/usr/bin/env bash
# Installs the two programs and their manual pages, first with cmake --install into a
# temporary prefix, then as the Debian package, and checks that what got installed
# works. The package is removed again at the end, so the machine is left as it was.
# The package must also pass lintian and hardening-check, and come out byte for byte
# the same from a programs-only build in another folder (no test libraries).
#
#   packaging/install_test.sh [BUILD_DIR] [--prefix-only]
#
# BUILD_DIR is a configured and built tree (default: build). --prefix-only skips the
# package half, which needs root (or sudo), dpkg, lintian and hardening-check.
#
# A cross-built tree (cmake/toolchains/, e.g. build-arm64) makes the package of its
# architecture. Its programs run under qemu-user (through binfmt_misc, as
# scripts/cross_test.sh sets it up); its package is not installed: the programs are
# taken out of it with dpkg-deb -x and run there.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$source_dir/build
prefix_only=false
for arg in "$@"; do
  case $arg in
    --prefix-only) prefix_only=true ;;
    *) build=$(cd "$arg" && pwd) ;;
  esac
done

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
toolchain=$(cache_value CMAKE_TOOLCHAIN_FILE)
emulator=$(cache_value LANGFILER_QEMU_PROGRAM)
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$arch" ] || arch=$(dpkg --print-architecture)

package=brivanta-langkit
pages=(langfiler tamzorin)
docs=(copyright changelog.gz README.md docs/main-menu.png)
work=$(mktemp -d)
tmux_socket=install-test-$$
package_installed=false

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  if $package_installed; then as_root dpkg -r "$package" >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

say() { printf '%s\n' "$*"; }
fail() {
  printf 'FAILED: %s\n' "$*" >&2
  exit 1
}
check_exists() {
  [ -f "$1" ] || fail "$1 is missing"
  say "  ok: $1"
}

# What tamzorin prints on an empty folder for the name MAIN.
expected_tamzorin_output() {
  local spaces
  spaces=$(printf '%41s' '')
  cat <<EOF

Tamzorin v1.2${spaces}A Brivanta Utility

Tamzorin will take a set of menu source files, named "5000" through "5500"
and create a Brivanta v2.0x menu set from them.  You can use Skelvort.exe
to create a set of menu source files from a compiled menu set.

If you do not have prompt files (5x04, 5x09) for an entry, Tamzorin will
look for files called "prompt.ans" and "prompt.asc" to import for the
prompt.  If these files are not found, a basic prompt will be created.

Please see the documentation in the language development kit for details
on language and menu file creation.

Name of menu file to create:Error.  MAIN.dsp not found.  Creating...
Error.  MAIN.dsi not found.  Creating...
EOF
  local n
  for ((n = 2; n <= 500; n++)); do
    say "Importing entry #$n - from file $((5000 + n))"
    if ((n % 10 == 4 || n % 10 == 9)); then say "Importing entry #$n - Prompt"; fi
  done
}

check_tamzorin() {
  local program=$1 folder
  folder=$(mktemp -d "$work/tamzorin.XXXX")
  say "tamzorin: $program on an empty folder, the name MAIN piped in"
  local status=0
  (cd "$folder" && printf 'MAIN\n' | "$program" >stdout 2>stderr) || status=$?
  [ "$status" -eq 0 ] || fail "tamzorin exited with $status"
  say "  ok: exit status 0"
  [ ! -s "$folder/stderr" ] || fail "tamzorin wrote to standard error: $(cat "$folder/stderr")"
  say "  ok: nothing on standard error"
  expected_tamzorin_output >"$folder/expected"
  diff -u "$folder/expected" "$folder/stdout" >&2 || fail "tamzorin's output differs (above)"
  say "  ok: banner, prompt, the two 'not found' lines, 499 'Importing entry #' lines and 100 ' - Prompt' lines"
  local data_size index_size
  data_size=$(stat -c %s "$folder/MAIN.DSP")
  index_size=$(stat -c %s "$folder/MAIN.DSI")
  [ "$data_size" -eq 5100 ] || fail "MAIN.DSP is $data_size bytes, not 5100"
  [ "$index_size" -eq 4008 ] || fail "MAIN.DSI is $index_size bytes, not 4008"
  say "  ok: MAIN.DSP is 5100 bytes, MAIN.DSI 4008"
}

# Waits up to five seconds for the pane to show the text.
wait_for_pane() {
  local text=$1 i
  for ((i = 0; i < 50; i++)); do
    tmux -L "$tmux_socket" capture-pane -p -t langfiler 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  return 1
}

check_langfiler() {
  local program=$1 folder
  folder=$(mktemp -d "$work/langfiler.XXXX")
  say "langfiler: $program in an 80 x 25 tmux pane"
  tmux -L "$tmux_socket" -f /dev/null new-session -d -s langfiler -x 80 -y 25 -c "$folder" \
    "'$program'; echo \$? >exit-status"
  wait_for_pane "Brivanta Language File Manager" || fail "the main menu did not show"
  wait_for_pane " Quit" || fail "the main menu shows no Quit topic"
  say "  ok: the main menu shows"
  # Esc lights " Quit", Enter chooses it; the pause keeps them two keys, not Alt-Enter.
  tmux -L "$tmux_socket" send-keys -t langfiler Escape
  sleep 0.3
  tmux -L "$tmux_socket" send-keys -t langfiler Enter
  local i
  for ((i = 0; i < 50; i++)); do
    [ -s "$folder/exit-status" ] && break
    sleep 0.1
  done
  [ -s "$folder/exit-status" ] || fail "langfiler did not end after Esc, Enter"
  local status
  status=$(cat "$folder/exit-status")
  [ "$status" -eq 0 ] || fail "langfiler exited with $status"
  say "  ok: Esc, Enter quits with exit status 0"
  [ ! -e "$folder/langfile.dat" ] || fail "the main menu alone created langfile.dat"
  say "  ok: no langfile.dat created"

  status=0
  "$program" </dev/null >/dev/null 2>"$folder/no-terminal" || status=$?
  [ "$status" -eq 1 ] || fail "langfiler without a terminal exited with $status, not 1"
  say "  ok: without a terminal, exit status 1"
}

# A page renders without warnings, by file or, with no slash, from the manual.
check_page() {
  local page=$1 rendered=$work/rendered errors=$work/errors
  if [[ $page == */* ]]; then
    MANWIDTH=80 man --warnings -l "$page" >"$rendered" 2>"$errors" || fail "man -l $page failed"
  else
    MANWIDTH=80 man --warnings "$page" >"$rendered" 2>"$errors" || fail "man $page failed"
  fi
  [ ! -s "$errors" ] || fail "man $page warns: $(cat "$errors")"
  grep -q '^NAME' "$rendered" || fail "man $page shows no NAME section"
  say "  ok: man $page renders without warnings"
}

check_pages_in_groff() {
  local name
  for name in "${pages[@]}"; do
    local errors
    errors=$(groff -man -ww -z "$source_dir/man/$name.1" 2>&1) || fail "groff failed on $name.1"
    [ -z "$errors" ] || fail "groff warns on $name.1: $errors"
    say "  ok: groff -man -ww -z man/$name.1 is silent"
    check_page "$source_dir/man/$name.1"
  done
}

check_prefix_install() {
  local prefix=$work/prefix
  say "== cmake --install $build --prefix $prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  check_exists "$prefix/bin/langfiler"
  check_exists "$prefix/bin/tamzorin"
  local name
  for name in "${pages[@]}"; do check_exists "$prefix/share/man/man1/$name.1.gz"; done
  for name in "${pages[@]}"; do check_page "$prefix/share/man/man1/$name.1.gz"; done
  for name in "${docs[@]}"; do check_exists "$prefix/share/doc/$package/$name"; done
  check_tamzorin "$prefix/bin/tamzorin"
  check_langfiler "$prefix/bin/langfiler"
}

# Packages a built tree with cpack into a new folder and prints the .deb's path.
make_package() {
  local tree=$1 out=$2
  mkdir -p "$out"
  (cd "$out" && cpack -G DEB --config "$tree/CPackConfig.cmake" >cpack.log 2>&1) ||
    fail "cpack failed: $(cat "$out/cpack.log")"
  local deb
  deb=$(find "$out" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
  [ -n "$deb" ] || fail "cpack made no ${package}_*.deb"
  printf '%s\n' "$deb"
}

check_lintian() {
  local deb=$1 log=$work/lintian.log
  lintian --fail-on error,warning --display-info "$deb" >"$log" 2>&1 ||
    fail "lintian finds errors or warnings: $(cat "$log")"
  sed 's/^/  lintian: /' "$log" | grep -v 'root privileges' || true
  say "  ok: lintian reports no errors or warnings"
}

check_hardening() {
  local unpacked=$1
  # Debian 12's C start files carry no IBT/SHSTK marks, so no program linked there
  # can have control flow protection; every other feature is required.
  hardening-check --nocfprotection "$unpacked/usr/bin/langfiler" "$unpacked/usr/bin/tamzorin" \
    >"$work/hardening.log" 2>&1 || fail "hardening-check fails: $(cat "$work/hardening.log")"
  # objdump cannot disassemble another architecture's code, where the stack clash check
  # looks; that check is informational (unknown) on every architecture of Debian 12.
  grep -v -e "can't disassemble" -e '^$' "$work/hardening.log" | sed 's/^/  /'
  say "  ok: hardening-check passes (PIE, stack protector, fortify, relro, immediate binding)"
}

# The programs alone, configured afresh in another folder without the test libraries,
# must give the same package to the byte: the build depends on neither its folder nor
# the time it ran, and the programs need no test or benchmark library.
check_reproducible() {
  local deb=$1 tree=$work/programs build_type
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  say "== a programs-only build ($build_type) in $tree"
  cmake -S "$source_dir" -B "$tree" -DCMAKE_BUILD_TYPE="$build_type" \
    ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} -DLANGFILER_TESTS=OFF -DLANGFILER_BENCH=OFF >"$work/programs.log" 2>&1 ||
    fail "the programs-only build does not configure: $(cat "$work/programs.log")"
  cmake --build "$tree" -j "$(nproc)" >>"$work/programs.log" 2>&1 ||
    fail "the programs-only build fails: $(cat "$work/programs.log")"
  ! grep -q -i 'warning' "$work/programs.log" || fail "the build warns: $(cat "$work/programs.log")"
  local headers
  headers=$(find "$tree" -name '*.d' -exec grep -l -E 'gtest/|gmock/|benchmark/' {} + || true)
  [ -z "$headers" ] || fail "the programs-only build reads test library headers: $headers"
  say "  ok: builds without a warning and without a gtest, gmock or benchmark header"
  local again
  again=$(make_package "$tree" "$work/package-again")
  if ! cmp -s "$deb" "$again"; then
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") >&2 || true
    diff <(dpkg-deb -I "$deb" md5sums) <(dpkg-deb -I "$again" md5sums) >&2 || true
    fail "the two packages differ (above; diffoscope shows where)"
  fi
  say "  ok: the same package to the byte ($(sha256sum "$deb" | cut -c1-16))"
}

# What file(1) says of a program built for each architecture.
machine_of() {
  case $1 in
    amd64) echo "x86-64" ;;
    arm64) echo "ARM aarch64" ;;
    armhf) echo "ARM, EABI5" ;;
    *) echo "$1" ;;
  esac
}

# The programs as the package holds them, run where they were taken out to: under
# qemu-user with the machine's multiarch libraries for another architecture.
check_unpacked_programs() {
  local deb=$1 bin=$2/usr/bin run=()
  [ -z "$emulator" ] || run=("$emulator")
  say "== the package's programs, taken out of it${emulator:+, under $(basename "$emulator")}"
  local name version machine shown
  version=$(dpkg-deb -f "$deb" Version)
  machine=$(machine_of "$arch")
  for name in langfiler tamzorin; do
    file -b "$bin/$name" | grep -qF "$machine" || fail "$name is not for $arch: $(file -b "$bin/$name")"
    shown=$("${run[@]}" "$bin/$name" --version) || fail "$name --version failed"
    grep -qx "$name $version" <<<"$shown" || fail "$name --version does not say $name $version"
    grep -qx "License: MIT" <<<"$shown" || fail "$name --version does not name the licence"
  done
  say "  ok: both are $machine programs and say their version, $version, and licence, MIT"

  local folder
  folder=$(mktemp -d "$work/unpacked.XXXX")
  printf 'Welcome to the board\r\n' >"$folder/5002"
  printf '\033[1;33mYour choice: \033[0m' >"$folder/5004"
  (cd "$folder" && "${run[@]}" "$bin/tamzorin" --quiet MAIN 2>summary) ||
    fail "tamzorin MAIN failed: $(cat "$folder/summary")"
  (cd "$folder" && "${run[@]}" "$bin/tamzorin" --verify MAIN >verify.txt) ||
    fail "tamzorin --verify MAIN finds the set damaged: $(cat "$folder/verify.txt")"
  (cd "$folder" && "${run[@]}" "$bin/tamzorin" --show MAIN 4 >shown) || fail "tamzorin --show failed"
  cmp -s "$folder/shown" "$folder/5004" || fail "entry 4 of MAIN is not the source 5004"
  say "  ok: tamzorin builds a menu set, --verify passes it, --show gives back an entry"

  cat >"$folder/records.json" <<'EOF'
{"records": [
  {"description": "English", "language": "ENGLISH", "menuPath": "MENUS\\EN", "accessCode": "S10",
   "flags": {"ansi": true}},
  {"description": "Deutsch", "language": "GERMAN", "menuPath": "MENUS\\DE"}]}
EOF
  (cd "$folder" && "${run[@]}" "$bin/langfiler" --import records.json >imported 2>&1) ||
    fail "langfiler --import failed: $(cat "$folder/imported")"
  [ "$(stat -c %s "$folder/langfile.dat")" -eq 2102 ] || fail "langfile.dat is not two records"
  (cd "$folder" && "${run[@]}" "$bin/langfiler" --list >list.txt) || fail "langfiler --list failed"
  local row
  for row in $'0\tEnglish\tENGLISH\tMENUS\\EN\tS10' $'1\tDeutsch\tGERMAN\tMENUS\\DE'; do
    grep -qF "$row" "$folder/list.txt" ||
      fail "langfiler --list does not show the imported records: $(cat "$folder/list.txt")"
  done
  say "  ok: langfiler imports two records into langfile.dat and lists them"
}

check_debian_package() {
  say "== cpack -G DEB"
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    fail "$package is installed already; remove it before this test"
  fi
  local deb
  deb=$(make_package "$build" "$work/package")
  say "  ok: $(basename "$deb")"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  say "  Depends: $depends"
  local library libraries=(libc6 libgcc-s1 libstdc++6 libtinfo6 libvterm0)
  for library in "${libraries[@]}"; do
    [[ $depends == *"$library"* ]] || fail "the package does not depend on $library"
  done
  say "  ok: depends on ${libraries[*]}"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "the package is not for $arch"
  say "  ok: Architecture: $arch"
  check_lintian "$deb"
  local unpacked=$work/unpacked
  dpkg-deb -x "$deb" "$unpacked"
  check_hardening "$unpacked"
  check_unpacked_programs "$deb" "$unpacked"
  check_reproducible "$deb"
  # A package of another architecture is checked, not installed.
  [ "$arch" = "$(dpkg --print-architecture)" ] || return 0

  say "== dpkg -i $(basename "$deb")"
  # Slim images exclude manual pages and documents from dpkg; this package's own are
  # part of the test.
  as_root dpkg --path-include='/usr/share/man/man1/langfiler.1.gz' \
    --path-include='/usr/share/man/man1/tamzorin.1.gz' \
    --path-include="/usr/share/doc/$package/*" -i "$deb" >/dev/null
  package_installed=true
  check_exists /usr/bin/langfiler
  check_exists /usr/bin/tamzorin
  local name
  for name in "${pages[@]}"; do
    check_exists "/usr/share/man/man1/$name.1.gz"
    [ "$(man -w "$name")" = "/usr/share/man/man1/$name.1.gz" ] ||
      fail "man $name finds $(man -w "$name"), not the package's page"
    check_page "$name"
  done
  for name in "${docs[@]}"; do check_exists "/usr/share/doc/$package/$name"; done
  check_tamzorin /usr/bin/tamzorin
  check_langfiler /usr/bin/langfiler

  say "== dpkg -r $package"
  as_root dpkg -r "$package" >/dev/null
  package_installed=false
  if [ -e /usr/bin/langfiler ] || [ -e /usr/bin/tamzorin ]; then
    fail "dpkg -r left the programs behind"
  fi
  say "  ok: removed"
}

say "== manual pages"
check_pages_in_groff
check_prefix_install
if ! $prefix_only; then check_debian_package; fi
say "== all install checks passed"
