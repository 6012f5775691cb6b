# The arrows between the libraries of src/: every `#include "LIB/..."` in src/<folder>/ must
# name the folder's own library or one it links, directly or through what that links. Run as
#   cmake -DSOURCE=<a src directory> -DTABLE=<the table> -P check_includes.cmake
# and it lists every include against the arrows and fails, or says how many it checked. TABLE
# is written by the build from the libraries' own target_link_libraries (tests/CMakeLists.txt),
# so the arrows have one home: the CMake files.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE OR NOT TABLE)
  message(FATAL_ERROR "SOURCE and TABLE must be set")
endif()
get_filename_component(SOURCE ${SOURCE} ABSOLUTE)
# Sets `libraries` and, for each, `uses_<library>`.
include(${TABLE})

# The engine takes values and returns values: it draws nothing, whatever its links say.
set(engine race tracks dogdb handicap cards reports archive)
set(screens platform screen fields entry predict_screens shell recordbook)

# Everything a library may include: itself and what it uses, over and over.
function(reachable library result)
  set(found ${library})
  set(queue ${library})
  while(queue)
    list(POP_FRONT queue next)
    foreach(used ${uses_${next}})
      if(NOT used IN_LIST found)
        list(APPEND found ${used})
        list(APPEND queue ${used})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

set(wrong 0)
foreach(library ${engine})
  if(library IN_LIST libraries)
    reachable(${library} allowed)
    foreach(screen ${screens})
      if(screen IN_LIST allowed)
        message(SEND_ERROR "${library} links ${screen}: the engine uses no screen library")
        math(EXPR wrong "${wrong} + 1")
      endif()
    endforeach()
  endif()
endforeach()

set(checked 0)
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*.h ${SOURCE}/*.cpp)
list(SORT sources)
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" library ${source})
  if(NOT library IN_LIST libraries)
    message(SEND_ERROR "${source}: ${library} is not a library of the table")
    math(EXPR wrong "${wrong} + 1")
    continue()
  endif()
  reachable(${library} allowed)
  file(STRINGS ${SOURCE}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    math(EXPR checked "${checked} + 1")
    if(NOT header MATCHES "/" OR NOT target IN_LIST allowed)
      message(SEND_ERROR "${source}: ${library} may not include ${header}")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()

if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} include(s) against the arrows")
endif()
message(STATUS "${checked} includes follow the arrows")
