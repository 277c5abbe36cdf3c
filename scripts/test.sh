#!/usr/bin/env bash
# Installs what the project needs, checks the layout of every C++ file
# (scripts/format-check.sh), builds it and runs every test (no display needed); then builds the
# sanitizer folder (build-san/: AddressSanitizer, UndefinedBehaviorSanitizer, leaks), runs the whole
# suite there and runs every fuzz target for KT_FUZZ_SECONDS (20) seconds. KT_SANITIZE=OFF skips the
# sanitizer part. Extra arguments go to both suite runs of ctest (e.g. -R IniFile).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=${KT_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
# Each stage names the free disk too: a full disk makes a compiler die without a word.
stamp() { echo "== $1 ($(date -u +%H:%M:%S), ${SECONDS}s, $(df -h --output=avail . | tail -1 | tr -d ' ') free)"; }

stamp "format"
bash scripts/format-check.sh
stamp "build"
KT_SANITIZE=OFF bash scripts/build.sh
stamp "suite"
ctest --test-dir "${KT_BUILD_DIR:-build}" --output-on-failure --no-tests=error -j "$JOBS" "$@"

if [ "${KT_SANITIZE:-ON}" != OFF ]; then
  SAN_DIR=${KT_SAN_BUILD_DIR:-build-san}
  stamp "sanitizer build"
  KT_SANITIZE=ON KT_BUILD_DIR="$SAN_DIR" bash scripts/build.sh
  source cmake/sanitizers/options.sh
  stamp "sanitizer suite"
  ctest --test-dir "$SAN_DIR" --output-on-failure --no-tests=error -j "$JOBS" -LE fuzz "$@"
  stamp "fuzz targets"
  ctest --test-dir "$SAN_DIR" --output-on-failure --no-tests=error -j "$JOBS" -L fuzz
fi
stamp "done"
