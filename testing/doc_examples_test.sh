#!/usr/bin/env bash
# Runs the command examples of the READMEs, the tree's and the package's (their Running
# sections), and of both manual pages' EXAMPLES, each block as a user would paste it, in a scratch folder that
# holds a language file, menu sources and a built menu set. A block that fails is
# shown with what it printed.
# Arguments: the source folder, then the folders of langfiler and tamzorin.
set -uo pipefail

source_dir=$1
PATH="$(cd "$2" && pwd):$(cd "$3" && pwd):$PATH"
export PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The blocks of a document, each ended by a line "%%".
readme_blocks() {
  awk '/^## /{running = ($0 == "## Running")} running && /^    /{print substr($0, 5); inblock=1; next}
       inblock {print "%%"; inblock=0}' "$1"
}
man_blocks() {
  awk '/^\.SH/{examples = ($0 == ".SH EXAMPLES"); next}
       examples && /^\.(EX|nf)$/ {inblock=1; next}
       examples && /^\.(EE|fi)$/ {print "%%"; inblock=0; next}
       inblock {print}' "$1" |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g'
}

# What stands for the reader's own folders: the scratch folder is the board's folder,
# the programs are on PATH, a crontab line runs its command now. The full screen
# needs a terminal; the pseudo-terminal tests drive it.
as_run_here() {
  sed -E -e 's#/path/to/build/(manager|menuset)/##g' -e 's#cd /(path/to|bbs)/[^ ]* && ##' \
    -e 's/^([0-9*,/-]+ ){5}//' -e 's/^langfiler$/true  # the full screen/'
}

make_fixture() {
  local folder=$1
  mkdir -p "$folder" && cd "$folder" || return 1
  {
    printf '{"records": ['
    for n in 0 1 2 3 4 5 6 7 8; do
      [ "$n" -gt 0 ] && printf ','
      if [ $((n % 4)) -eq 3 ]; then printf '{}'; else
        printf '{"description": "Language %s", "language": "L%s", "flags": {"ansi": true}}' \
          "$n" "$((9 - n))"
      fi
    done
    printf ']}\n'
  } >seed.json
  langfiler --import seed.json --quiet && rm seed.json && cp langfile.dat langfile.bak || return 1
  printf 'alpha\r\n' >5002 && printf 'ten\r\n' >5010 && tamzorin --quiet MAIN || return 1
  ! command -v git >/dev/null || git init -q . && git config user.email sysop@example.org &&
    git config user.name Sysop
}

# An editor that changes the file, in place of the reader's own.
prelude='vi() { printf "edited\r\n" >>"$1"; }
'
command -v git >/dev/null || prelude+='git() { :; }
'

failures=0
blocks=0
run_blocks() {
  local document=$1 block=""
  while IFS= read -r line; do
    if [ "$line" != "%%" ]; then
      block+="$line"$'\n'
      continue
    fi
    blocks=$((blocks + 1))
    local folder="$work/$blocks" output
    if ! output=$(make_fixture "$folder" 2>&1); then
      echo "FAIL: the fixture: $output"
      exit 1
    fi
    if ! output=$(cd "$folder" && bash -e -o pipefail -c "$prelude$block" 2>&1 </dev/null); then
      echo "FAIL: $document, this block:"
      printf '%s' "$block" | sed 's/^/    /'
      printf '%s\n' "$output" | sed 's/^/  | /'
      failures=$((failures + 1))
    fi
    block=""
  done < <(as_run_here)
}

run_blocks README.md < <(readme_blocks "$source_dir/README.md")
run_blocks packaging/README.md < <(readme_blocks "$source_dir/packaging/README.md")
# The package's README is read where no source tree is.
if grep -n 'scripts/' "$source_dir/packaging/README.md"; then
  echo "FAIL: packaging/README.md sends its reader to scripts/"
  failures=$((failures + 1))
fi
run_blocks langfiler.1 < <(man_blocks "$source_dir/man/langfiler.1")
run_blocks tamzorin.1 < <(man_blocks "$source_dir/man/tamzorin.1")
echo "$blocks blocks run, $failures failed"
[ "$blocks" -ge 10 ] && [ "$failures" -eq 0 ]
