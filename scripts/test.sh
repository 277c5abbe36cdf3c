#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${KT_BUILD_DIR:-build}" --output-on-failure --no-tests=error -j "${KT_JOBS:-$(nproc)}" "$@"
