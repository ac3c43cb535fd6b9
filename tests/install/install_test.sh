#!/usr/bin/env bash
# install_test.sh BUILD [EXTRA-PROGRAM...]: installs BUILD with a prefix into a temporary
# DESTDIR; checks the files, the desktop entries (desktop-file-validate), the MIME package
# (update-mime-database), the manual pages (man -l, the installed paths), --help and --version; then runs the
# installed melodeck headless on the installed demo song through the sound card ("TGX1:")
# with no setting that points into the build tree, ends it with SIGTERM and reads the
# card's bytes.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
programs=(melodeck queuewright cereg "$@")
work=$(mktemp -d /tmp/melodeck-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=/opt/melodeck
DESTDIR=$work/dest cmake --install "$build" --prefix "$prefix" >/dev/null
root=$work/dest$prefix

# Files where the programs and the desktop look for them.
expected=(lib/melodeck/tonecard.so share/melodeck/melodeck-demo.mid share/mime/packages/melodeck.xml)
for p in "${programs[@]}"; do expected+=("bin/$p" "share/man/man1/$p.1"); done
for p in "${programs[@]}"; do [ "$p" = cereg ] || expected+=("share/applications/$p.desktop"); done
for size in 16 32 48 64 128 256; do
  for icon in apps/melodeck apps/melodeck-lite apps/queuewright mimetypes/audio-x-dkq; do
    expected+=("share/icons/hicolor/${size}x${size}/$icon.png")
  done
done
for f in "${expected[@]}"; do [ -s "$root/$f" ] || fail "not installed: $f"; done
for p in "${programs[@]}"; do [ -x "$root/bin/$p" ] || fail "not executable: bin/$p"; done

# Icons: PNG files of their folder's size (the width and height in the header).
for size in 16 32 48 64 128 256; do
  for png in "$root/share/icons/hicolor/${size}x${size}"/*/*.png; do
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "not a PNG: $png"
    dimensions=$(od -An -tu1 -j16 -N8 "$png" | awk '{print ($1 * 256 + $2) * 65536 + $3 * 256 + $4, ($5 * 256 + $6) * 65536 + $7 * 256 + $8}')
    [ "$dimensions" = "$size $size" ] || fail "not $size pixels: $png"
  done
done

# Desktop entries: valid, and the player takes songs and lists.
for entry in "$root"/share/applications/*.desktop; do
  report=$(desktop-file-validate "$entry" 2>&1) || fail "$entry: $report"
  [ -z "$report" ] || fail "$entry: $report"
done
grep -qx 'MimeType=audio/midi;audio/x-midi;audio/x-rmid;audio/x-dkq;' "$root/share/applications/melodeck.desktop" ||
  fail "melodeck.desktop does not name the song and list types"

# The MIME package: the database built from it knows the list type by name and by content.
mkdir -p "$work/mime/packages"
cp "$root/share/mime/packages/melodeck.xml" "$work/mime/packages/"
report=$(XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>&1) || fail "update-mime-database: $report"
[ -z "$report" ] || fail "update-mime-database: $report"
grep -qx '50:audio/x-dkq:\*\.dkq' "$work/mime/globs2" || fail "no *.dkq glob"
grep -q 'audio/x-dkq' "$work/mime/magic" || fail "no magic for audio/x-dkq"
grep -q '<comment xml:lang="ja">' "$work/mime/audio/x-dkq.xml" || fail "no Japanese comment"
# It knows the RIFF-wrapped song type by name, by content and by the alias Windows tools use.
grep -qx '50:audio/x-rmid:\*\.rmi' "$work/mime/globs2" || fail "no *.rmi glob"
grep -qa 'RMID' "$work/mime/magic" || fail "no magic for audio/x-rmid"
grep -qx 'audio/mid audio/x-rmid' "$work/mime/aliases" || fail "audio/mid is no alias of audio/x-rmid"

# Manual pages: readable with man -l, without a formatter warning, with the usual sections.
for p in "${programs[@]}"; do
  page=$root/share/man/man1/$p.1
  text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$work/man.log") || fail "man -l $p.1: $(cat "$work/man.log")"
  [ ! -s "$work/man.log" ] || fail "man -l $p.1: $(cat "$work/man.log")"
  for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES; do
    grep -qx "$section" <<<"$text" || fail "$p.1 has no $section"
  done
  # The paths it names are where this installation put the files.
  grep -q "$prefix/share/melodeck/melodeck-demo.mid" <<<"$text" || fail "$p.1 does not name the installed demo song"
  if grep -Eq '@|PREFIX|/usr/local' <<<"$text"; then fail "$p.1 names a path that was not installed"; fi
done

# --help and --version answer on standard output and exit 0 before anything starts.
for p in "${programs[@]}"; do
  version=$("$root/bin/$p" --version) || fail "$p --version failed"
  [[ $version == "$p "* ]] || fail "$p --version printed: $version"
  help=$("$root/bin/$p" --help) || fail "$p --help failed"
  grep -q "$p" <<<"$help" || fail "$p --help printed: $help"
  [ "$p" = cereg ] || grep -q 'CE_COM1' <<<"$help" || fail "$p --help does not list the settings"
done

# Nothing in the installation refers to the build tree: no run path in the programs or the
# driver, no build path in the text files.
for f in "$root"/bin/* "$root/lib/melodeck/tonecard.so"; do
  if readelf -d "$f" | grep -Eq 'RPATH|RUNPATH'; then fail "$f has a run path"; fi
done
if grep -rlF "$build" "$root/share" --exclude=*.png --exclude=*.mid; then fail "build paths in share/"; fi

# The installed player on the installed demo song, through the card, with a state folder of
# its own and none of the layer's settings but these.
while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^CE_' || true)
export CE_STATE=$work/state CE_DISPLAY=headless CE_CARD=capture:$work/card.log CE_EVENTS=$work/events.log
cd "$work"
"$root/bin/cereg" set 'HKCU\Software\VivavarUV Uzazuzaze\Melodeck' DeviceName REG_SZ TGX1:
# The card hands its MIDI bytes on one at a time: the capture's bytes joined are the stream.
card_stream() { awk '{ for (i = 2; i <= NF; i++) printf "%s ", $i }' "$work/card.log" 2>/dev/null; }
note_on='(^| )9[0-9A-F] [0-7][0-9A-F] [0-7][0-9A-F] '
"$root/bin/melodeck" "$root/share/melodeck/melodeck-demo.mid" &
player=$!
for _ in $(seq 200); do
  grep -Eq "$note_on" <<<"$(card_stream)" && break
  kill -0 "$player" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$player" 2>/dev/null || true
status=0
wait "$player" || status=$?
[ "$status" -eq $((128 + 15)) ] || fail "melodeck ended with $status, not by its close on SIGTERM"
stream=$(card_stream)
grep -Eq "$note_on" <<<"$stream" || fail "no note reached the card"
grep -q 'B0 78 00 B1 78 00 ' <<<"$stream" || fail "the card did not hear the silencing"
if grep -q '^messagebox' "$work/events.log"; then fail "a message box: $(grep '^messagebox' "$work/events.log")"; fi
echo "installed and played from $root"
