#!/usr/bin/env bash
# Completes tamzorin command lines through bash-completion and checks the offers.
set -uo pipefail

program=tamzorin
here=$(cd "$(dirname "$0")" && pwd)
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "SKIPPED: bash-completion is not installed"
  exit 77
fi
# shellcheck disable=SC1090
source "$framework"
# shellcheck disable=SC1090
source "$here/$program"

failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch MAIN.DSP MAIN.DSI other.dsp 5002 && mkdir menus

# The words typed so far, the last one being completed; then the offers expected.
expect() {
  local line=$1 expected=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  "_$program"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [ "$got" != "$expected " ]; then
    echo "FAILED: '$line' offers '$got', expected '$expected '"
    failures=$((failures + 1))
  fi
}

expect "$program --li" "--list"
expect "$program --e" "--extract"
expect "$program --extract MAIN --f" "--force"
expect "$program --q" "--quiet"
expect "$program -" "--compact --extract --force --help --into --list --quiet --show --verify --version --wait"
expect "$program " "MAIN menus/ other"
expect "$program --verify M" "MAIN"
expect "$program --wait " ""
expect "$program --wait 5 " "MAIN menus/ other"
expect "$program --extract MAIN --into " "menus"
expect "$program --show MAIN " ""
expect "$program --version " ""

[ "$failures" -eq 0 ] && echo "completion of $program: all offers as expected"
exit $((failures > 0))
