# The layers of the subsystem folders, lowest first: a folder includes headers of, and links, only the
# folders of the rows below its own, so no two folders lean on each other.
#   cmake -DKT_SOURCE_DIR=<source folder> -P cmake/CheckLayers.cmake
# fails with every include or library dependency that goes sideways or upward.
set(KT_LAYERS
  "platform"
  "shell"
  "controls disc upgrader score"
  "lists engines"
  "screen remote settings"
  "library browser announce"
  "mainframe")

if(NOT KT_SOURCE_DIR)
  get_filename_component(KT_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(folders)
set(row 0)
foreach(layer IN LISTS KT_LAYERS)
  string(REPLACE " " ";" names "${layer}")
  foreach(name IN LISTS names)
    set(row_of_${name} ${row})
    list(APPEND folders ${name})
  endforeach()
  math(EXPR row "${row} + 1")
endforeach()

set(faults)

# A subsystem library without a row would escape the check.
file(GLOB lists RELATIVE ${KT_SOURCE_DIR} ${KT_SOURCE_DIR}/*/CMakeLists.txt)
foreach(list_file IN LISTS lists)
  get_filename_component(folder ${list_file} DIRECTORY)
  file(STRINGS ${KT_SOURCE_DIR}/${list_file} lines REGEX "kt_add_library\\(")
  if(lines AND NOT DEFINED row_of_${folder})
    list(APPEND faults "${folder}/ is a subsystem library with no layer")
  endif()
  # The link dependencies follow the same rows as the includes.
  foreach(line IN LISTS lines)
    if(line MATCHES "kt_add_library\\(([a-z]+) DEPENDS ([^)]*)\\)" AND DEFINED row_of_${folder})
      string(REGEX REPLACE "[ \t]+" ";" deps "${CMAKE_MATCH_2}")
      foreach(dep IN LISTS deps)
        if(DEFINED row_of_${dep} AND NOT row_of_${dep} LESS row_of_${folder})
          list(APPEND faults "${folder}/CMakeLists.txt links ${dep}, which is not below ${folder}")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE ${KT_SOURCE_DIR}
    ${KT_SOURCE_DIR}/${folder}/*.h ${KT_SOURCE_DIR}/${folder}/*.cpp ${KT_SOURCE_DIR}/${folder}/*.cxx
    ${KT_SOURCE_DIR}/${folder}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${KT_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
    foreach(line IN LISTS includes)
      if(line MATCHES "include[ \t]*[\"<]([a-z]+)/([^\">]*)")
        set(target ${CMAKE_MATCH_1})
        if(NOT target STREQUAL folder AND DEFINED row_of_${target}
           AND NOT row_of_${target} LESS row_of_${folder})
          list(APPEND faults "${source} includes ${target}/${CMAKE_MATCH_2}, which is not below ${folder}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  list(JOIN KT_LAYERS " | " order)
  message(FATAL_ERROR "Includes or links against the layers (${order}):\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "The includes and links of ${count} subsystem folders follow their layers")
