# The arrows between the libraries of src/: every `#include "LIB/..."` in src/<folder>/ must
# name the folder's own library or one it may use. Run as
#   cmake -DSOURCE=<a src directory> -P check_includes.cmake
# and it lists every include against the arrows and fails, or says how many it checked.

cmake_minimum_required(VERSION 3.25)

# A <- B (B uses A), written as each library's direct uses; what those use comes with them.
set(uses_base)
set(uses_platform)
set(uses_screen platform base)
set(uses_fields screen)
set(uses_data_layout screen platform base)
set(uses_race base)
set(uses_tracks base platform)
set(uses_dogdb race tracks platform)
set(uses_handicap race tracks)
set(uses_cards race tracks dogdb handicap)
set(uses_entry fields race tracks dogdb)
set(uses_results fields race tracks handicap)
set(uses_command_line)
set(uses_simulate base platform race tracks cards data_layout)
set(uses_shell base platform screen fields race tracks dogdb handicap cards entry results
               command_line simulate)
set(uses_recordbook platform screen fields tracks command_line)
set(libraries base platform screen fields data_layout race tracks dogdb handicap cards entry
              results shell recordbook command_line simulate)

# The engine draws nothing: of the platform it may use the file layer and large memory alone.
set(engine race tracks dogdb handicap cards)
set(engine_platform_headers platform/file_system.h platform/file_replacement.h
                            platform/runtime_error.h platform/large_buffer.h)

if(NOT SOURCE)
  message(FATAL_ERROR "SOURCE is not set")
endif()
get_filename_component(SOURCE ${SOURCE} ABSOLUTE)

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
    if(NOT header MATCHES "/")
      set(ok FALSE)
    elseif(NOT target IN_LIST allowed)
      set(ok FALSE)
    elseif(library IN_LIST engine AND target STREQUAL "platform"
           AND NOT header IN_LIST engine_platform_headers)
      set(ok FALSE)
    else()
      set(ok TRUE)
    endif()
    if(NOT ok)
      message(SEND_ERROR "${source}: ${library} may not include ${header}")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()

if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} include(s) against the arrows")
endif()
message(STATUS "${checked} includes follow the arrows")
