#!/usr/bin/env bash
# Screenshots of typed copy for the documentation: the check page with a
# scored copy and the progress view, in English and in German. Runs the real
# program on a virtual screen and types into it as a learner would:
#   xvfb-run -a -s '-screen 0 1280x1024x24' bash scripts/copy-screenshots.sh build/src/app/quillbox
# Needs xdotool and ImageMagick's import.
set -euo pipefail
BIN=$(realpath "${1:-build/src/app/quillbox}")
OUT=$(realpath "${2:-docs/screenshots}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Earlier runs of lesson 4, the last two at 90 % or better.
write_stats() {
  python3 - "$1" <<'PY'
import sys, random
random.seed(4)
chars = "elvasqt2=oc"
runs = []
for i in range(9):
    per = {}
    for c in chars:
        sent = random.randint(3, 9)
        weak = {"q": 0.45, "c": 0.6, "v": 0.7, "=": 0.75}.get(c, 0.97)
        weak = min(1.0, weak + i * 0.035)
        right = sum(1 for _ in range(sent) if random.random() < weak)
        per[c] = (right, sent)
    if i >= 7:
        per = {c: (max(r, s - (1 if c in "qc" else 0)), s) for c, (r, s) in per.items()}
    runs.append(per)
tot = {}
lines = []
for i, per in enumerate(runs):
    sent = sum(s for r, s in per.values()); right = sum(r for r, s in per.values())
    for c, (r, s) in per.items():
        t = tot.setdefault(c, [0, 0, 0, {}]); t[0] += s; t[1] += r
        miss = (s - r) // 2; t[2] += miss
        if s - r - miss: t[3]["e" if c != "e" else "i"] = t[3].get("e" if c != "e" else "i", 0) + s - r - miss
    lines.append("2026-12-%02d 19:%02d:00\t4\t%d\t%d\t%s" % (10 + i, 10 + i, sent, right,
                 " ".join("%s=%d/%d" % (c, r, s) for c, (r, s) in sorted(per.items()))))
with open(sys.argv[1], "w") as f:
    f.write("[characters]\n")
    for c in sorted(tot):
        s, r, m, inst = tot[c]
        f.write("%s\t%d\t%d\t%d\t%s\n" % (c, s, r, m, " ".join("%s=%d" % kv for kv in sorted(inst.items()))))
    f.write("[runs]\n" + "\n".join(lines) + "\n")
PY
}

shoot() {   # language offset, suffix, keys: progress
  local sprache=$1 lang=$2 progressKey=$3
  local cfg="$WORK/$lang/config"
  mkdir -p "$cfg/quillbox"
  printf '[Allgemein]\r\nWindowMax=0\r\nBpM=100\r\n[Betriebsart]\r\nFilter=0\r\nAlle Zeichen=0\r\nBis Lektion=1\r\nLektion=4\r\nGruppenzahl=120\r\n[Zeichenvorrat]\r\nBuchstaben=elvasqtoc\r\nZiffern=02\r\nSatzzeichen==\r\nSonderzeichen=\r\nZV1=1\r\nZV2=12\r\n[Einstellungen]\r\nSprache=%s\r\nWpm=0\r\nSaveOnExit=0\r\n[Abschrift]\r\nMitschreiben=1\r\n' \
    "$sprache" > "$cfg/quillbox/Quillbox.INI"
  write_stats "$cfg/quillbox/QuillboxStats.txt"
  XDG_CONFIG_HOME="$cfg" QUILLBOX_INSTANCE="shots-$lang" "$BIN" 2>/dev/null &
  local pid=$!
  sleep 5   # the splash
  local win
  win=$(xdotool search --sync --onlyvisible --name '^Quillbox' | head -1)
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --window "$win" alt+o   # the editor page
  sleep 0.5
  xdotool type --delay 20 "cq cq de dl2abc dl2abc pse k"
  xdotool mousemove --window "$win" 565 379 click 1   # Start: plain text from the editor
  sleep 4
  xdotool type --delay 120 "cq cq de dl2abc dl2anc ps k"
  sleep 24                            # the run ends and the copy is scored
  local geo
  geo=$(xdotool getwindowgeometry --shell "$win")
  eval "$geo"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$OUT/$lang/check-typed-copy.png"
  xdotool key "$progressKey"
  sleep 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$OUT/$lang/check-progress.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

mkdir -p "$OUT/en" "$OUT/de"
shoot 10000 en alt+g
shoot 0 de alt+f
echo "screenshots in $OUT/en and $OUT/de"
