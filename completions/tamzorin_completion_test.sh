#!/usr/bin/env bash
# Completes tamzorin command lines through bash-completion and checks the offers.
set -uo pipefail

program=tamzorin
# shellcheck source=completion_test_lib.sh
source "$(dirname "$0")/completion_test_lib.sh"
touch MAIN.DSP MAIN.DSI other.dsp 5002 && mkdir menus

expect "$program --li" "--list"
expect "$program --e" "--extract"
expect "$program --extract MAIN --f" "--force"
expect "$program --q" "--quiet"
expect "$program -" "--compact --extract --force --help --ice --into --list --no-blink --no-sauce --quiet --show --terminal-palette --verify --version --wait"
expect "$program " "MAIN menus/ other"
expect "$program --verify M" "MAIN"
expect "$program --wait " ""
expect "$program --wait 5 " "MAIN menus/ other"
expect "$program --extract MAIN --into " "menus"
expect "$program --show MAIN " ""
expect "$program --version " ""
# Values after "=", and nothing offered that the mode would refuse.
expect "$program --into=m" "menus"
expect "$program --wait=" ""
expect "$program --list -" ""
expect "$program --list MAIN " ""
expect "$program --extract MAIN -" "--force --into --quiet"
expect "$program --extract MAIN --force -" "--into --quiet"
expect "$program --compact MAIN -" "--quiet"
expect "$program --compact MAIN -q -" ""
expect "$program --quiet -" "--compact --extract --force --into --wait"
expect "$program -q --wait 5 -" ""
expect "$program --into menus -" "--extract --force --quiet"
expect "$program --show MAIN 4 --ice -" "--no-blink --no-sauce --terminal-palette"
expect "$program --no-sauce -" "--ice --no-blink --show --terminal-palette"

finish
