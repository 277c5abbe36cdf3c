# Run-time options of a sanitizer build (KT_SANITIZE=ON), sourced by scripts/build.sh and scripts/test.sh.
# The first fault stops the program with a stack; leaks are reported, except those of the outside
# libraries named in lsan.supp.
KT_SANITIZER_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The Homepage view's Chromium runs inside the player's process without the sanitizers and deletes some of
# its objects with a size other than the one they were made with; the sized-delete check is off for that
# (a base class without a virtual destructor in our own code is a compile error, -Wdelete-non-virtual-dtor).
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=0:new_delete_type_mismatch=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$KT_SANITIZER_DIR/lsan.supp:print_suppressions=0"
export KT_TEST_WAIT_SCALE=${KT_TEST_WAIT_SCALE:-4}  # road tests wait longer for a state, never for a figure
