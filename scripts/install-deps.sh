#!/usr/bin/env bash
# Installs every package the player, its tests and benchmarks need on Debian 12. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache git
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-serialport-dev libgl-dev
  qt6-webengine-dev  # the Homepage view's embedded web browser
  libavformat-dev libavcodec-dev libavdevice-dev libswresample-dev libswscale-dev libavutil-dev
  portaudio19-dev libasound2-dev libfluidsynth-dev fluid-soundfont-gm
  libmp3lame-dev libmp3lame0 libmediainfo-dev libmediainfo0v5
  libjsoncpp-dev libminizip-dev zlib1g-dev libcurl4-gnutls-dev nettle-dev libssl-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsoundtouch-dev libsqlite3-dev
  ffmpeg mplayer unzip xorriso
  openssl  # the cloud tests make their loopback server's certificate with it
  xvfb xauth fonts-dejavu-core fonts-liberation
  xdotool  # the road tests' real mouse and keys on their own X server
  libxcb1-dev  # the player's keys grabbed on the X11 desktop
  chromium
  clang llvm libclang-rt-dev  # the sanitizer build and its fuzz targets (scripts/test.sh)
)

# node.js may come from another source with npm bundled; Debian's npm conflicts with that one.
if ! command -v node >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
elif ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(npm)  # the web back end's packages are installed with it
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web back end's node packages, exactly as its lock file names them; nothing is done while the
# installed set already matches the lock file.
BACKEND="$(cd "$(dirname "$0")/.." && pwd)/remote/backend"
if command -v npm >/dev/null 2>&1 && [ -f "$BACKEND/package-lock.json" ]; then
  if ! cmp -s "$BACKEND/package-lock.json" "$BACKEND/node_modules/.kt-installed-lock" 2>/dev/null; then
    (cd "$BACKEND" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
    cp "$BACKEND/package-lock.json" "$BACKEND/node_modules/.kt-installed-lock"
  fi
fi

# The reading data of the song index: the packages the build writes the Chinese reading tables from,
# and the Japanese reading converter that ships beside the player (installed as the back end's are).
for READING in "$(cd "$(dirname "$0")/.." && pwd)"/nodejs/{tables,converter}; do
  if command -v npm >/dev/null 2>&1 && [ -f "$READING/package-lock.json" ]; then
    if ! cmp -s "$READING/package-lock.json" "$READING/node_modules/.kt-installed-lock" 2>/dev/null; then
      (cd "$READING" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
      cp "$READING/package-lock.json" "$READING/node_modules/.kt-installed-lock"
    fi
  fi
done

# The browser driver of the phone-page road test (a devDependency of the test's own folder).
BROWSER="$(cd "$(dirname "$0")/.." && pwd)/tests/remote/browser"
if command -v npm >/dev/null 2>&1 && [ -f "$BROWSER/package-lock.json" ]; then
  (cd "$BROWSER" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
