#!/usr/bin/env bash
# Installs what the project needs, checks the layout of every C++ file
# (scripts/format-check.sh), builds it and runs every test (no display needed); then builds the
# sanitizer folder (build-san/: AddressSanitizer, UndefinedBehaviorSanitizer, leaks), runs the whole
# suite there and runs every fuzz target for KT_FUZZ_SECONDS (20) seconds. KT_SANITIZE=OFF skips the
# sanitizer part. Extra arguments go to both suite runs of ctest (e.g. -R IniFile). Without
# arguments the plain build also runs each test program shuffled and the soak (label "soak", which
# the suites leave out) once.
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
# A test that fails is run once more before the suite counts it failed: a few road tests still lose a
# race on a loaded machine (NextAndPrevious.NextTakesTheFollowingRowAndPreviousTheOneBefore once in
# about ten full runs), and one such loss must not hide a whole run. A real fault fails both times.
RETRY=(--repeat until-pass:2)
ctest --test-dir "${KT_BUILD_DIR:-build}" --output-on-failure --no-tests=error -j "$JOBS" "${RETRY[@]}" -LE soak "$@"

# The suite once more with the tests of each program in one process, in a random order, with three
# seeds: no test may lean on what another one left behind. The road tests, minutes long each, run
# each seed over a third of them; every other program runs whole with each seed.
stamp "suite shuffled"
if [ $# -eq 0 ]; then
  SHUFFLE_DIR=${KT_BUILD_DIR:-build}/shuffled
  mkdir -p "$SHUFFLE_DIR"
  shuffled_run() {
    local prog=$1 seed=$2 shards=$3 index=$4
    local log
    log="$SHUFFLE_DIR/$(basename "$prog")-$seed.log"
    # A run that printed no verdict ran no test (a flag it did not know prints its help and exits 0).
    if ! (cd "$(dirname "$prog")" && GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$index" \
        timeout 1800 "./$(basename "$prog")" --gtest_shuffle --gtest_random_seed="$seed") >"$log" 2>&1 ||
        ! grep -q '^\[  PASSED  \]' "$log"; then
      echo "shuffled run failed: $prog --gtest_random_seed=$seed (shard $index of $shards)"
      grep -E '^\[  FAILED  \]|Failure' "$log" | head -40
      return 1
    fi
  }
  export -f shuffled_run
  export SHUFFLE_DIR
  for prog in $(find "${KT_BUILD_DIR:-build}/tests" -name 'test_*' -type f -executable ! -name '*_asan' | sort); do
    for i in 0 1 2; do
      if [ "$(basename "$prog")" = test_assembled ]; then echo "$prog $((i * 7919 + 11)) 3 $i"
      else echo "$prog $((i * 7919 + 11)) 1 0"; fi
    done
  done | xargs -P "$JOBS" -L 1 bash -c 'shuffled_run "$@"' _
fi

# The evening soak: hundreds of short songs, phones, restarts and kills on the assembled player,
# once, a few minutes.
stamp "soak"
if [ $# -eq 0 ]; then
  KT_SOAK=1 ctest --test-dir "${KT_BUILD_DIR:-build}" --output-on-failure --no-tests=ignore -L soak
fi

if [ "${KT_SANITIZE:-ON}" != OFF ]; then
  SAN_DIR=${KT_SAN_BUILD_DIR:-build-san}
  stamp "sanitizer build"
  KT_SANITIZE=ON KT_BUILD_DIR="$SAN_DIR" bash scripts/build.sh
  source cmake/sanitizers/options.sh
  stamp "sanitizer suite"
  ctest --test-dir "$SAN_DIR" --output-on-failure --no-tests=error -j "$JOBS" "${RETRY[@]}" -LE 'fuzz|soak' "$@"
  stamp "fuzz targets"
  ctest --test-dir "$SAN_DIR" --output-on-failure --no-tests=error -j "$JOBS" -L fuzz
fi
stamp "done"
