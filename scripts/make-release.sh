#!/usr/bin/env bash
# Packs and signs a release from the built programs (the build's kt_release target runs it):
#   make-release.sh --tool kt_make_release --key PRIVATE_KEY --programs BUILD/programs --out OUT [--key-name NAME]
# OUT/zemoupdate then holds what a share, a stick or the update server offers: the upgrader with its
# detached signature, update.txt, and payload/ (archives, manifest and the manifest's signature).
# The private key stays where it is; only its signatures leave.
set -euo pipefail
tool= key= programs= out= keyname=upgrade-signing.pub
while [ $# -gt 0 ]; do
  case "$1" in
    --tool) tool=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --key-name) keyname=$2; shift 2 ;;
    *) echo "make-release.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$tool" ] || [ -z "$key" ] || [ -z "$programs" ] || [ -z "$out" ]; then
  echo "usage: make-release.sh --tool TOOL --key KEY --programs DIR --out DIR [--key-name NAME]" >&2
  exit 2
fi
if [ ! -f "$key" ]; then
  echo "make-release.sh: no release key at $key" >&2
  exit 1
fi
for f in KT420Mini KT420MiniUpgrade VERSION "$keyname"; do
  [ -f "$programs/$f" ] || { echo "make-release.sh: $programs/$f is missing" >&2; exit 1; }
done

stage=$(mktemp -d "${TMPDIR:-/tmp}/kt-release-XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/program"
cp -p "$programs/KT420Mini" "$programs/KT420MiniUpgrade" "$programs/VERSION" "$programs/$keyname" "$stage/program/"
[ -d "$programs/backend" ] && cp -a "$programs/backend" "$stage/program/backend"
# The shipped Utility files (effect sounds, reading tables) and the reading converter.
[ -d "$programs/Utility" ] && cp -a "$programs/Utility" "$stage/program/Utility"
[ -d "$programs/nodejs" ] && cp -a "$programs/nodejs" "$stage/program/nodejs"
# The score sprites, default background and fanfares the build made.
for f in "$programs"/ScoreNum.bmp "$programs"/ScreenBG.bmp "$programs"/Fanfare*.wmv; do
  [ -f "$f" ] && cp -p "$f" "$stage/program/"
done

rm -rf "$out/zemoupdate"
mkdir -p "$out/zemoupdate"
cp -p "$programs/KT420MiniUpgrade" "$out/zemoupdate/KT420MiniUpgrade"
"$tool" "$out/zemoupdate/payload" --program="$stage/program" --sign-key="$key" \
  --sign-file="$out/zemoupdate/KT420MiniUpgrade"
printf 'kt420mini: %s\n' "$(head -n1 "$programs/VERSION")" > "$out/zemoupdate/update.txt"
echo "release in $out/zemoupdate"
