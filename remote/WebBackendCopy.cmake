# The node web back end travels beside the programs: kt_copy_web_backend(<program target>) copies
# remote/backend into "backend" in the program's folder whenever a back-end file changes. The player
# refreshes the songbook folder's copy from there at start. The back end's node packages
# (node_modules, installed from its lock file by scripts/install-deps.sh) travel with it.
file(GLOB_RECURSE _kt_web_backend_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/backend/*)
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/backend/node_modules/ws/package.json)
  message(WARNING "The web back end's node packages are missing (npm ci in remote/backend, as "
                  "scripts/install-deps.sh does): the back end cannot start without them.")
endif()
set_property(GLOBAL PROPERTY KT_WEB_BACKEND_DIR ${CMAKE_CURRENT_LIST_DIR}/backend)
set_property(GLOBAL PROPERTY KT_WEB_BACKEND_FILES ${_kt_web_backend_files})

function(kt_copy_web_backend target)
  get_property(source GLOBAL PROPERTY KT_WEB_BACKEND_DIR)
  get_property(files GLOBAL PROPERTY KT_WEB_BACKEND_FILES)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_web_backend.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf $<TARGET_FILE_DIR:${target}>/backend
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} $<TARGET_FILE_DIR:${target}>/backend
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files}
    COMMENT "Copying the web back end beside ${target}"
    VERBATIM)
  add_custom_target(${target}_web_backend DEPENDS ${stamp})
  add_dependencies(${target} ${target}_web_backend)
endfunction()
