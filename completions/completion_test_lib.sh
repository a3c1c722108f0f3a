# shellcheck shell=bash disable=SC2154
# The harness of the completion tests, sourced by each with $program set and the
# program's built binary as the first argument: loads bash-completion and the
# program's completion, moves into an empty work folder, and gives expect and finish.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The completion asks the program itself, as a user's shell finds it.
PATH="$(cd "$(dirname "$1")" && pwd):$PATH"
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
cd "$work" || exit 1

# The words typed so far, the last one being completed; then the offers expected.
expect() {
  local line=$1 expected=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _brivanta_langkit
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [ "$got" != "$expected " ]; then
    echo "FAILED: '$line' offers '$got', expected '$expected '"
    failures=$((failures + 1))
  fi
}

finish() {
  [ "$failures" -eq 0 ] && echo "completion of $program: all offers as expected"
  exit $((failures > 0))
}
