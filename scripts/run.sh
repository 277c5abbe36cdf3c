#!/usr/bin/env bash
# Installs what the project needs, builds it and starts the player on its bundled demo songs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${KT_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running headless (QT_QPA_PLATFORM=offscreen)."
  export QT_QPA_PLATFORM=offscreen
fi
# With no songs named, the player starts on its demo songs (written into the data folder when missing).
if [ $# -eq 0 ] && [ -x "$BUILD_DIR/tests/mainframe/kt_demo_songs" ]; then
  mapfile -t DEMO_SONGS < <("$BUILD_DIR/tests/mainframe/kt_demo_songs" || true)
  set -- "${DEMO_SONGS[@]}"
fi
exec "$BUILD_DIR/programs/KT420Mini" "$@"
