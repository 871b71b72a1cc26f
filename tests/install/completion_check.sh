#!/usr/bin/env bash
# The bash completion of quillbox-cli offers the commands, every option that
# --help documents for a command, the words of the options that take one from
# a list, and file names where a file is asked for.
#   completion_check.sh COMPLETION_FILE QUILLBOX_CLI
set -u
COMPLETION="$1"; CLI="$2"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=/dev/null
source "$COMPLETION"
complete -p quillbox-cli > /dev/null 2>&1 || fail "the file does not register a completion for quillbox-cli"

# What the completion offers for a command line whose last word is being typed.
offered() {
  COMP_WORDS=(quillbox-cli "$@")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _quillbox_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
  local want="$1"; shift
  local got
  got=$(offered "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "quillbox-cli $* <TAB>: '$got', not '$want'"
}

expect "--help --version decode keyer render score" ""
expect "render" re
expect "--help --version" --
expect "--mode" render --mo
expect "--set --set1 --set2 --settings" render --set
expect "callsigns file groups letters random-text text" render --mode ""
expect "random-text" render --mode r
expect "1 2 mixed separate" render --set ""
expect "off on" render --farnsworth ""
expect "busy clean contest quiet" render --band ""
expect "--band --bandwidth" render --ban
expect "off" render --qsb ""
expect "nuked woody" render --fm-core ""
expect "0 2 3 4 5 6 7 8" render --soft-edges ""
expect "" render --bpm ""
expect "--copy --help --sent --umlauts" score --
expect "own spelled" score --umlauts ""
expect "bug iambic-a iambic-b single ultimatic" keyer --mode ""
expect "--fist --help" decode --
touch "$DIR/story.txt" "$DIR/cq.wav" "$DIR/cq.mp3" "$DIR/notes.md"
mkdir "$DIR/out"
expect "$DIR/story.txt" render --text-file "$DIR/st"
expect "$DIR/cq.mp3 $DIR/cq.wav $DIR/out" render --text x --out "$DIR/"
expect "$DIR/notes.md" score --sent "$DIR/no"
expect "$DIR/story.txt" decode "$DIR/s"

# Every option --help documents (an entry of its own) for render and score
# is offered.
"$CLI" --help > "$DIR/help"
render_offered=$(offered render -- | tr '\n' ' ')
for option in $(sed -n '/^quillbox-cli score/q;p' "$DIR/help" | grep -Eo -- '^ +--[a-z][a-z0-9-]*' | sort -u); do
  case " $render_offered " in *" $option "*) ;; *) fail "render $option is not offered" ;; esac
done
score_offered=$(offered score -- | tr '\n' ' ')
for option in $(sed -n '/^quillbox-cli decode/q;/^quillbox-cli score/,$p' "$DIR/help" | grep -Eo -- '^ +--[a-z][a-z0-9-]*' | sort -u); do
  case " $score_offered " in *" $option "*) ;; *) fail "score $option is not offered" ;; esac
done
keyer_offered=$(offered keyer -- | tr '\n' ' ')
for option in $(sed -n '/^quillbox-cli keyer/,/^Usage:/p' "$DIR/help" | grep -v '^Usage:' | grep -Eo -- '--[a-z][a-z0-9-]*' | sort -u); do
  case " $keyer_offered " in *" $option "*) ;; *) fail "keyer $option is not offered" ;; esac
done
echo "completion: all checks passed"
