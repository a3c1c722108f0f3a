#!/usr/bin/env bash
# Completes langfiler command lines through bash-completion and checks the offers.
set -uo pipefail

program=langfiler
# shellcheck source=completion_test_lib.sh
source "$(dirname "$0")/completion_test_lib.sh"
touch records.json LANGFILE.DAT

expect "$program --li" "--list"
expect "$program --sort " "language menu type"
expect "$program --sort m" "menu"
expect "$program --import " "- records.json"
expect "$program --file L" "LANGFILE.DAT"
expect "$program --re" "--replace"
expect "$program --no" "--no-mouse"
expect "$program --version " ""
# Values after "=", and nothing offered that the mode would refuse.
expect "$program --file=L" "LANGFILE.DAT"
expect "$program --sort=m" "menu"
expect "$program --delete " ""
expect "$program --delete 3 " "--file --quiet"
expect "$program --list " "--file"
expect "$program --list --file x " ""
expect "$program --import x " "--file --quiet --replace"
expect "$program --mono " "--file --mouse-motion --no-mouse --terminal-palette"
expect "$program --mou" "--mouse-motion"
expect "$program -q --sort type " "--file"

finish
