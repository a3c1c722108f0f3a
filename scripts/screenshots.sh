#!/usr/bin/env bash
# Takes the pictures in docs/ of LangFiler as a real xterm shows it at 80 x 25: the main
# menu, the editor with a record, the attribute pop-up and the list; and Tamzorin's
# preview of a piece of ANSI art. Rerun it when a screen changes. It needs an X server
# of its own (Xvfb), so CI does not run it.
#
#   scripts/screenshots.sh [path/to/langfiler]     default: build/manager/langfiler
#                                                  (tamzorin beside it in build/menuset)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
langfiler=$(realpath "${1:-$root/build/manager/langfiler}")
tamzorin=$(realpath "$(dirname "$langfiler")/../menuset/tamzorin")
docs=$root/docs

missing=()
for tool in Xvfb:xvfb xterm:xterm import:imagemagick xdotool:xdotool fc-list:fontconfig; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
command -v fc-list >/dev/null && ! fc-list | grep -q "DejaVu Sans Mono" && missing+=(fonts-dejavu-core)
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

# xterm in its default palette with 256 colours. It draws the shade and line characters
# itself and the font unsmoothed, so shades, blocks and frames join up from cell to cell.
xterm -tn xterm-256color -fa "DejaVu Sans Mono:antialias=false" -fs 15 -geometry 80x25 -bw 0 -T LangFiler \
  -xrm "XTerm*forceBoxChars: true" -e sh -c "cd '$work' && exec '$langfiler'" &
pids+=($!)
window=$(xdotool search --sync --name '^LangFiler$' | head -1)
xdotool windowfocus --sync "$window"
sleep 1

key() { xdotool key --delay 60 "$@"; sleep 0.4; }
type() { xdotool type --delay 40 "$1"; sleep 0.3; }
shot() { import -window "$window" "$docs/$1"; echo "docs/$1"; }

# A record as a sysop types it: the four texts, then flags in the pop-up.
record() {
  type "$1"; key Tab; type "$2"; key Tab; type "$3"; key Tab; type "$4"; key Tab
}

mkdir -p "$docs"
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

# The preview of an entry in xterm's own black on white: the art keeps the PC's colours.
mkdir "$work/art"
cp "$root/menuset/testdata/welcome.ans" "$work/art/5003"
(cd "$work/art" && "$tamzorin" --quiet ART >/dev/null)
xterm -tn xterm-256color -fa "DejaVu Sans Mono:antialias=false" -fs 15 -geometry 80x25 -bw 0 -T Tamzorin \
  -xrm "XTerm*forceBoxChars: true" -e sh -c "cd '$work/art' && '$tamzorin' --show ART 3; exec sleep 600" &
pids+=($!)
window=$(xdotool search --sync --name '^Tamzorin$' | head -1)
sleep 1
shot tamzorin-preview.png
