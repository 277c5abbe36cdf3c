# KT_SANITIZE=ON builds every library, program and test with AddressSanitizer and
# UndefinedBehaviorSanitizer; the first fault stops the program. With clang the build also carries
# libFuzzer's coverage hooks and makes the fuzz targets under tests/fuzz (KT_FUZZ).
option(KT_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(KT_FUZZ_DEFAULT OFF)
if(KT_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(KT_FUZZ_DEFAULT ON)
endif()
option(KT_FUZZ "Build the libFuzzer targets (clang, with KT_SANITIZE)" ${KT_FUZZ_DEFAULT})

# The run-time options (halt on the first fault, leaks checked, suppressions for outside libraries) are
# in cmake/sanitizers/options.sh, which scripts/build.sh and scripts/test.sh read.
if(KT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(KT_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
