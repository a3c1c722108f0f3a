#!/usr/bin/env bash
# Takes the pictures of LangFiler as real terminals show it at 80 x 25: the main menu,
# the editor with a record, the attribute pop-up and the list; and Tamzorin's preview
# of two pieces of ANSI art, one in iCE colours. Rerun it when a screen changes. It needs an X server of its
# own (Xvfb), so CI does not run it.
#
#   scripts/screenshots.sh [path/to/langfiler]
#       xterm with TERM=xterm-256color, into docs/ (the README's pictures), and the
#       preview by tamzorin beside it (build/menuset/tamzorin)
#   scripts/screenshots.sh --all [folder] [path/to/langfiler]
#       xterm, pterm (PuTTY's terminal), rxvt-unicode and st, each with the TERM it
#       sets itself and with TERM=xterm-256color, into folder/TERMINAL-TERM/
#       (default: build/screenshots)
#
# Defaults: langfiler from build/manager/langfiler.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
all=false
out=$root/docs
if [ "${1:-}" = --all ]; then
  all=true
  out=${2:-$root/build/screenshots}
  shift $(($# > 1 ? 2 : 1))
fi
langfiler=$(realpath "${1:-$root/build/manager/langfiler}")
tamzorin=$(realpath "$(dirname "$langfiler")/../menuset/tamzorin")

# The terminals and the TERM each sets for its programs.
declare -A own_term=([xterm]=xterm [pterm]=xterm [urxvt]=rxvt-unicode-256color [stterm]=st-256color)
declare -A package=([xterm]=xterm [pterm]=pterm [urxvt]=rxvt-unicode [stterm]=stterm)
terminals=(xterm)
$all && terminals=(xterm pterm urxvt stterm)

missing=()
for tool in Xvfb:xvfb import:imagemagick xdotool:xdotool fc-list:fontconfig; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
for terminal in "${terminals[@]}"; do
  command -v "$terminal" >/dev/null || missing+=("${package[$terminal]}")
done
command -v fc-list >/dev/null && ! fc-list | grep "DejaVu Sans Mono" >/dev/null && missing+=(fonts-dejavu-core)
if [ ${#missing[@]} -gt 0 ]; then
  echo "screenshots: missing ${missing[*]}; install with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
for program in "$langfiler" "$tamzorin"; do
  if [ ! -x "$program" ]; then
    echo "screenshots: no $(basename "$program") at $program; build it first (scripts/test.sh)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own; Xvfb writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Starts langfiler in a new folder in one terminal, with TERM set to $2, titled LangFiler.
# Each draws the shade and line characters itself where it can, in an unsmoothed font,
# so shades, blocks and frames join up from cell to cell.
launch() {
  local terminal=$1 term=$2 folder
  folder=$(mktemp -d "$work/run.XXXXXX")
  local run="cd '$folder' && TERM='$term' exec '$langfiler'"
  case $terminal in
    xterm)
      xterm -tn "$term" -fa "DejaVu Sans Mono:antialias=false" -fs 15 -geometry 80x25 -bw 0 \
        -T LangFiler -xrm "XTerm*forceBoxChars: true" -e sh -c "$run" & ;;
    pterm)
      pterm -title LangFiler -geometry 80x25 -fn "client:DejaVu Sans Mono 15" -e sh -c "$run" & ;;
    urxvt)
      urxvt -title LangFiler -geometry 80x25 -fn "xft:DejaVu Sans Mono:pixelsize=20:antialias=false" \
        -e sh -c "$run" & ;;
    stterm)
      stterm -t LangFiler -g 80x25 -f "DejaVu Sans Mono:pixelsize=20:antialias=false" \
        -e sh -c "$run" & ;;
  esac
  pids+=($!)
  window=$(xdotool search --sync --name '^LangFiler$' | head -1)
  xdotool windowfocus --sync "$window"
  sleep 1
}

key() { xdotool key --delay 60 "$@"; sleep 0.4; }
type() { xdotool type --delay 40 "$1"; sleep 0.3; }
shot() { import -window "$window" "$pictures/$1"; echo "${pictures#"$root"/}/$1"; }

# A record as a sysop types it: the four texts, then flags in the pop-up.
record() {
  type "$1"; key Tab; type "$2"; key Tab; type "$3"; key Tab; type "$4"; key Tab
}

pictures() {
  mkdir -p "$pictures"
  shot main-menu.png
  key Return
  record "English prompts and menus" "English" 'MENUS\ENG' "S10"
  key y y Down Down y
  shot attribute-popup.png
  key Escape F2
  record "Deutsche Texte" "German" 'MENUS\GER' "S20"
  key y y Escape F2
  record "Textes en francais" "French" 'MENUS\FRA' "S20"
  key n y Escape F2
  key Prior Prior Prior
  shot record-editor.png
  key Escape Down Return
  shot object-list.png
  key Escape Escape Return
  sleep 0.5
}

# The preview of a piece of art (testdata/$1) in xterm's own black on white, into
# picture $2, in a window titled $3: the art keeps the PC's colours.
preview() {
  local art=$work/art-$3
  mkdir "$art"
  cp "$root/menuset/testdata/$1" "$art/5003"
  (cd "$art" && "$tamzorin" --quiet ART >/dev/null)
  xterm -tn xterm-256color -fa "DejaVu Sans Mono:antialias=false" -fs 15 -geometry 80x25 -bw 0 -T "$3" \
    -xrm "XTerm*forceBoxChars: true" -e sh -c "cd '$art' && '$tamzorin' --show ART 3; exec sleep 600" &
  pids+=($!)
  window=$(xdotool search --sync --name "^$3\$" | head -1)
  sleep 1
  pictures=$out shot "$2"
}

if ! $all; then
  launch xterm xterm-256color
  pictures=$out pictures
  preview welcome.ans tamzorin-preview.png Tamzorin
  preview harbour_ice.ans tamzorin-ice-preview.png "Tamzorin iCE"
  exit 0
fi
for terminal in "${terminals[@]}"; do
  for term in "${own_term[$terminal]}" xterm-256color; do
    launch "$terminal" "$term"
    pictures=$out/$terminal-$term pictures
  done
done
