#!/usr/bin/env bash
# Follows README.md where that needs no display, no sound card and no network, in a few seconds:
#  - every script, folder and file the README names is in the repository (or, under build/, in the build);
#  - the run command's demo-song writer writes its three songs into a fresh data root;
#  - the song-list example of the README, saved as the player saves lists, loads with the list reader
#    into as many library rows as it has song lines, field by field; the 8-bit line form loads too;
#  - the user manual that Help > User Manual opens is beside the player, every picture it names with it.
# Usage: scripts/check-readme.sh [build folder]   (default: KT_BUILD_DIR or build)
set -euo pipefail
# A build folder given on the command line is taken from where the script was started.
if [ $# -gt 0 ]; then BUILD=$(realpath -m "$1"); fi
cd "$(dirname "$0")/.."
BUILD=${BUILD:-${KT_BUILD_DIR:-build}}
README=README.md
export QT_QPA_PLATFORM=offscreen
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "check-readme: $*" >&2; FAILED=1; }

# ---- the commands and the names ----
# The code blocks' commands ("    bash scripts/run.sh") and every path-like word in backticks.
mapfile -t NAMES < <({
    grep -E '^    bash ' "$README" | awk '{print $2}'
    grep -o '`[^`]*`' "$README" | tr -d '`' | tr ' ' '\n'
} | grep -E '^(\.ci|[a-z][a-z0-9_-]*)(/[A-Za-z0-9_.-]*)+$' | sort -u)
[ ${#NAMES[@]} -gt 20 ] || fail "only ${#NAMES[@]} paths found in $README"
for name in "${NAMES[@]}"; do
    case "$name" in
        build-san/*) continue ;;  # the sanitizer build is made by scripts/test.sh only
        build/*) path="$BUILD/${name#build/}" ;;
        *) path="$name" ;;
    esac
    [ -e "$path" ] || fail "$README names $name, but $path is not there"
done
# The test command's pieces: what scripts/test.sh and .ci/run call.
for piece in scripts/install-deps.sh scripts/build.sh scripts/format-check.sh cmake/sanitizers/options.sh; do
    grep -q "$piece" scripts/test.sh || fail "scripts/test.sh no longer runs $piece"
    [ -f "$piece" ] || fail "scripts/test.sh runs $piece, which is missing"
done
grep -q 'scripts/test.sh' .ci/run || fail ".ci/run does not run scripts/test.sh"

# ---- the run command's demo songs, into a fresh data root ----
DEMO_WRITER=$(grep -o '"$BUILD_DIR/[^"]*kt_demo_songs"' scripts/run.sh | head -1 | sed 's/"$BUILD_DIR\///; s/"$//')
if [ -z "$DEMO_WRITER" ] || [ ! -x "$BUILD/$DEMO_WRITER" ]; then
    fail "scripts/run.sh's demo-song writer ($DEMO_WRITER) is not built in $BUILD"
else
    mapfile -t SONGS < <(KT420_HOME="$WORK/root" "$BUILD/$DEMO_WRITER" 2>/dev/null)
    [ ${#SONGS[@]} -eq 3 ] || fail "the demo-song writer gave ${#SONGS[@]} songs, not 3"
    for song in "${SONGS[@]}"; do
        case "$song" in "$WORK/root/Demo/"*) ;; *) fail "demo song outside the data root's Demo folder: $song" ;; esac
        [ -s "$song" ] || fail "demo song not written: $song"
    done
    for song in "${SONGS[@]}"; do
        case "$song" in *.mp3) [ -s "${song%.mp3}.cdg" ] || fail "the MP3+G demo has no lyrics file beside it" ;; esac
    done
fi

# ---- the song-list example ----
LIST_ROWS="$BUILD/tests/lists/kt_list_rows"
[ -x "$LIST_ROWS" ] || fail "$LIST_ROWS is not built"
# The indented block that starts with the header line, as the player writes it: UTF-16LE, its mark, CR LF.
awk '/^    ;header :/ {on=1} on && !/^    / {exit} on {print substr($0, 5)}' "$README" >"$WORK/example.txt"
grep -q '^;header : playlist' "$WORK/example.txt" || fail "no song-list example in $README"
{ printf '\xff\xfe'; sed 's/$/\r/' "$WORK/example.txt" | iconv -f UTF-8 -t UTF-16LE; } >"$WORK/list.txt"
WANT=$(grep -vc '^;' "$WORK/example.txt" || true)
if [ -x "$LIST_ROWS" ]; then
    OUT=$("$LIST_ROWS" "$WORK/list.txt" 2>&1) || fail "the example list does not load: $OUT"
    [ "$(head -1 <<<"$OUT")" = "rows $WANT" ] || fail "the example's $WANT song lines gave: $(head -1 <<<"$OUT")"
    # Each row keeps the index, title, artist, file, path and album of its line.
    paste -d '\n' <(grep -v '^;' "$WORK/example.txt" | cut -d'|' -f1-6) <(tail -n +2 <<<"$OUT" | cut -d'|' -f1-6) |
        while read -r want && read -r got; do
            [ "$want" = "$got" ] || { echo "check-readme: example line $want loaded as $got" >&2; exit 1; }
        done || FAILED=1
    # The 8-bit form the README shows ("file|index|title|artist"), in UTF-8 with its mark.
    EIGHT=$(grep -o '`[^`|]*|[0-9]*|[^`|]*|[^`|]*`' "$README" | tr -d '`' | grep -v '^file|' | head -1)
    [ -n "$EIGHT" ] || fail "no 8-bit list line in $README"
    mkdir -p "$WORK/songs"
    { printf '\xef\xbb\xbf'; echo "$EIGHT"; } >"$WORK/songs/list8.txt"
    OUT=$("$LIST_ROWS" "$WORK/songs/list8.txt" 2>&1) || fail "the 8-bit line does not load: $OUT"
    IFS='|' read -r file index title artist <<<"$EIGHT"
    [ "$(sed -n 2p <<<"$OUT")" = "$index|$title|$artist|$file|$WORK/songs||0" ] ||
        fail "the 8-bit line $EIGHT loaded as: $(sed -n 2p <<<"$OUT")"
fi

# ---- the manual beside the player ----
MANUAL="$BUILD/programs/Manual/Manual.htm"
if [ ! -f "$MANUAL" ]; then
    fail "no user manual beside the player ($MANUAL)"
else
    grep -q '<title>KT420Mini User Manual</title>' "$MANUAL" || fail "$MANUAL has no title"
    while read -r picture; do
        [ -s "$BUILD/programs/Manual/$picture" ] || fail "the manual shows $picture, which is not beside it"
    done < <(grep -o '<img src="[^"]*"' "$MANUAL" | sed 's/<img src="//; s/"$//')
fi

if [ "$FAILED" -ne 0 ]; then
    echo "check-readme: README.md and the program disagree (above)" >&2
    exit 1
fi
echo "check-readme: ${#NAMES[@]} names, the demo songs, the list example ($WANT rows) and the manual agree with the README"
