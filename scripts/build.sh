#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KT_BUILD_DIR). KT_SANITIZE=ON makes a sanitizer
# build with clang (AddressSanitizer, UndefinedBehaviorSanitizer, and the fuzz targets), by default
# into build-san/.
set -euo pipefail
cd "$(dirname "$0")/.."
SANITIZE=${KT_SANITIZE:-OFF}
if [ "$SANITIZE" = ON ]; then
  BUILD_DIR=${KT_BUILD_DIR:-build-san}
  # The test lists are read at build time by running the test programs, sanitized.
  source cmake/sanitizers/options.sh
else
  BUILD_DIR=${KT_BUILD_DIR:-build}
fi
JOBS=${KT_JOBS:-$(nproc)}
GEN=()
command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  # Line tables only: enough for gdb back-traces and sanitizer reports, and a fraction of the disk that
  # full debug information takes across a hundred test programs.
  ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  if [ "$SANITIZE" = ON ]; then
    ARGS+=(-DKT_SANITIZE=ON -DKT_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  cmake -S . -B "$BUILD_DIR" "${GEN[@]}" "${ARGS[@]}"
fi
# How long each fuzz target runs in the suite (the build folder keeps the last value given).
if [ "$SANITIZE" = ON ] && [ -n "${KT_FUZZ_SECONDS:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -DKT_FUZZ_SECONDS="$KT_FUZZ_SECONDS" >/dev/null
fi
# Make every moc step look again: a build folder that predates a new Q_OBJECT header may not notice it.
find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$BUILD_DIR" -j "$JOBS"
