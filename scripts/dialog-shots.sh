# Sourced by the scripts that photograph one of the program's dialogs in
# German and in English: the real program on a virtual X display, the
# dialog opened by a click as a learner would. Such a script defines
#   shoot   the pictures of one language ($lang: de or en) into $out,
# built from the functions below, and then calls dialog_shots_main "$@".
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The folders made for one language, removed when it is done.
temporary=()

# A new settings folder, in $config: its settings file is the printf format
# $1 with the language's number (German 0, English 10000) for its %s.
make_config() {
  config=$(mktemp -d)
  temporary+=("$config")
  mkdir -p "$config/quillbox"
  # shellcheck disable=SC2059
  printf "$1" "$([ "$lang" = en ] && echo 10000 || echo 0)" > "$config/quillbox/Quillbox.INI"
}

# The pictures of all pages as the program saves them when started with the
# settings folder $1 as instance $2, into the folder $pages.
page_pictures() {
  pages=$(mktemp -d)
  temporary+=("$pages")
  XDG_CONFIG_HOME=$1 QUILLBOX_INSTANCE=$2 QUILLBOX_SCREENSHOTS=$pages "$BIN" > /dev/null 2>&1
}

# Starts the program with the settings folder $1 as instance $2 and waits
# for its window: the process in $pid, the window in $win.
start_program() {
  XDG_CONFIG_HOME=$1 QUILLBOX_INSTANCE=$2 "$BIN" > /dev/null 2>&1 &
  pid=$!
  sleep 5   # the splash
  win=$(xdotool search --sync --onlyvisible --name '^Quillbox' | head -1)
}

# Waits for the dialog titled $1 in German or $2 in English, saves its
# picture as $3 and ends the program.
shoot_dialog() {
  local title dialog
  title=$([ "$lang" = en ] && echo "$2" || echo "$1")
  dialog=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
  sleep 0.5
  import -window "$dialog" "$3"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# "--inner BIN LANG" takes the pictures of one language on the display of
# xvfb-run; anything else, the path of the program or none, runs that for
# both languages, each on a display of its own.
dialog_shots_main() {
  if [ "${1:-}" = "--inner" ]; then
    BIN=$2 lang=$3 out=docs/screenshots/$3
    trap 'rm -rf "${temporary[@]}"' EXIT
    shoot
    exit 0
  fi
  BIN=$(realpath "${1:-build/src/app/quillbox}")
  LC_ALL=de_DE LANG=de_DE xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" de 2>&1 | grep -v setlocale || true
  LC_ALL=C xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" en
}
