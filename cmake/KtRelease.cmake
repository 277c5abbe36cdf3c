# Release packaging and the release key.
#
# The private release key is never in the repository: KT_RELEASE_KEY (cache variable, or the
# environment variable of the same name) names its file. A build without one makes a development key
# pair in the build folder once, so a development build still upgrades itself end to end; releases
# signed with it are trusted only by installations of that same build folder.
#
# Every build puts the public half beside the programs as KT_RELEASE_PUBLIC_KEY_NAME, the file the
# upgrader and the self-update trust. `cmake --build build --target kt_release` packs and signs a
# release into build/release (scripts/make-release.sh).
set(KT_RELEASE_KEY "$ENV{KT_RELEASE_KEY}" CACHE FILEPATH
    "Private release key (base64 Ed25519 seed, kept out of the repository); empty: a development key in the build folder")
set(KT_RELEASE_PUBLIC_KEY_NAME "upgrade-signing.pub" CACHE STRING
    "Name of the public release key installed beside the programs")

add_executable(kt_make_release ${CMAKE_SOURCE_DIR}/upgrader/release/MakeRelease.cpp)
target_compile_options(kt_make_release PRIVATE ${KT_WARNINGS})
target_include_directories(kt_make_release PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(kt_make_release PRIVATE upgrader Qt6::Core PkgConfig::KT_MINIZIP)

if(KT_RELEASE_KEY)
  set(kt_release_key_file ${KT_RELEASE_KEY})
  set(kt_release_key_depends ${KT_RELEASE_KEY})
else()
  set(kt_release_key_file ${CMAKE_BINARY_DIR}/release-key/dev-release.key)
  set(kt_release_key_depends ${kt_release_key_file})
  add_custom_command(OUTPUT ${kt_release_key_file}
    COMMAND $<TARGET_FILE:kt_make_release> --new-key=${kt_release_key_file}
    COMMENT "Making the development release key (build folder only)"
    VERBATIM)
endif()

set(kt_public_key ${CMAKE_BINARY_DIR}/programs/${KT_RELEASE_PUBLIC_KEY_NAME})
add_custom_command(OUTPUT ${kt_public_key}
  COMMAND $<TARGET_FILE:kt_make_release> --public-of=${kt_release_key_file} ${kt_public_key}
  DEPENDS kt_make_release ${kt_release_key_depends}
  COMMENT "Installing the public release key beside the programs"
  VERBATIM)
add_custom_target(kt_release_public_key ALL DEPENDS ${kt_public_key})
add_dependencies(KT420Mini kt_release_public_key)
add_dependencies(KT420MiniUpgrade kt_release_public_key)

add_custom_target(kt_release
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-release.sh
    --tool $<TARGET_FILE:kt_make_release> --key ${kt_release_key_file}
    --programs ${CMAKE_BINARY_DIR}/programs --out ${CMAKE_BINARY_DIR}/release
    --key-name ${KT_RELEASE_PUBLIC_KEY_NAME}
  DEPENDS kt_make_release KT420Mini KT420MiniUpgrade kt_release_public_key
  COMMENT "Packing and signing the release"
  VERBATIM)
target_compile_definitions(upgrader PUBLIC KT_RELEASE_KEY_NAME="${KT_RELEASE_PUBLIC_KEY_NAME}")
