# Shared build rules: every subsystem folder is one static library made of all its sources, so a new
# file needs no edit here.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_AUTOUIC OFF)

find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network WebSockets SerialPort WebEngineWidgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KT_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavdevice libswresample libswscale libavutil)
pkg_check_modules(KT_PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(KT_FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(KT_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(KT_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(KT_MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(KT_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(KT_CURL REQUIRED IMPORTED_TARGET libcurl)

# The warnings of the project's own targets (never of outside code, which keeps its own flags); with
# KT_WERROR, the default, any of them stops the build.
option(KT_WERROR "Treat warnings in the project's own code as errors" ON)
set(KT_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(KT_WERROR)
  list(APPEND KT_WARNINGS -Werror)
endif()

# kt_add_library(name [DEPENDS lib...]): a static library of every .cpp/.h under the current folder.
function(kt_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.(cpp|c)$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  # A folder with headers only is still a static library, so that it keeps one kind of target (and one
  # moc set-up) when its first source file arrives.
  if(NOT has_cpp)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_library.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// ${name} has no sources of its own yet.\n")
    endif()
    list(APPEND srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KT_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY KT_ALL_LIBRARIES ${name})
endfunction()

# kt_add_test_suite(folder LIBS lib...): one GoogleTest executable of tests/<folder>/**/*.cpp.
function(kt_add_test_suite folder)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/tools/")
  list(FILTER srcs EXCLUDE REGEX "_asan\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "test_${folder}")
  add_executable(${exe} ${srcs})
  target_compile_options(${exe} PRIVATE ${KT_WARNINGS})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} kt_test_main GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${folder};${ARG_LABELS}" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kt_add_asan_test(name SOURCES src... [LIBS lib...]): a parser test built with AddressSanitizer and
# UndefinedBehaviorSanitizer from the listed sources directly, run under the CTest label "asan".
function(kt_add_asan_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KT_WARNINGS} -fsanitize=address,undefined -fno-omit-frame-pointer -O1 -g)
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  # Each sanitizer run gets a data root of its own, so nothing lands in the user's folders.
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}-home)
  file(MAKE_DIRECTORY ${home})
  # In a sanitizer build the whole suite runs with the options of cmake/sanitizers/options.sh, leaks included.
  set(env "QT_QPA_PLATFORM=offscreen;KT420_HOME=${home}")
  if(NOT KT_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0" "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "asan" TIMEOUT 600 ENVIRONMENT "${env}")
endfunction()

# kt_add_tool(name SOURCES src... LIBS lib...): a small program for a person to look at or listen to output.
function(kt_add_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KT_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
