#!/usr/bin/env bash
# Tries the Debian package on a clean Debian 12 root: a minimal debootstrap
# in a scratch folder, `apt-get install ./quillbox_*.deb` in it, the programs
# from the PATH, then `apt-get remove` and a list of anything left behind.
# Needs root, debootstrap and the Debian mirror.
#   sudo bash scripts/deb-clean-root.sh build-deb/quillbox_0.1_amd64.deb [ROOT]
set -euo pipefail
DEB=$(realpath "$1")
ROOT=${2:-$(mktemp -d /tmp/quillbox-root.XXXXXX)}
MIRROR=${MIRROR:-http://deb.debian.org/debian}
command -v debootstrap > /dev/null || { echo "needs debootstrap (apt-get install debootstrap)"; exit 2; }

[ -x "$ROOT/usr/bin/apt-get" ] || debootstrap --variant=minbase bookworm "$ROOT" "$MIRROR"
cp "$DEB" "$ROOT/tmp/"
mount -t proc proc "$ROOT/proc"
trap 'umount "$ROOT/proc"' EXIT
in_root() { chroot "$ROOT" env DEBIAN_FRONTEND=noninteractive HOME=/tmp/home bash -c "$1"; }

in_root 'dpkg-query -W -f="\${Package}\n" | sort > /tmp/before.txt'
in_root "apt-get update -q && apt-get install -y -q /tmp/$(basename "$DEB")" | grep -E 'newly installed|^Need to get'
in_root 'set -e; mkdir -p /tmp/home /tmp/pages; cd /tmp
  echo "from the PATH: $(command -v quillbox) $(command -v quillbox-cli)"
  quillbox-cli --version; quillbox --version
  quillbox-cli render --text "cq de quillbox" --wpm 20 --out /tmp/cq.wav
  echo "render: $(head -c 4 /tmp/cq.wav) $(stat -c %s /tmp/cq.wav) bytes"
  QT_QPA_PLATFORM=offscreen QUILLBOX_SCREENSHOTS=/tmp/pages quillbox > /dev/null 2>&1
  echo "pages drawn: $(ls /tmp/pages | wc -l)"
  ls /usr/share/applications/*quillbox* /usr/share/icons/hicolor/*/apps/*quillbox* /usr/share/metainfo/*quillbox*
  dpkg -L quillbox > /tmp/files.txt'
in_root 'apt-get remove -y -q quillbox > /dev/null && apt-get autoremove -y -q > /dev/null
  echo "left behind after removing:"
  for f in $(cat /tmp/files.txt); do
    if [ -d "$f" ]; then dpkg -S "$f" > /dev/null 2>&1 || echo "  directory $f"
    elif [ -e "$f" ]; then echo "  file $f"; fi
  done
  dpkg-query -W -f="\${Package}\n" | sort > /tmp/after.txt
  echo "packages still there that were not before (kept by apt as recommended by others):"
  comm -13 /tmp/before.txt /tmp/after.txt | sed "s/^/  /"'
echo "root: $ROOT"
