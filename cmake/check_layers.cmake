# Fails when a source under src/ includes a header of a layer above its own.
# Run by the build (cmake -DSRC=<src dir> -DSTAMP=<file> -P check_layers.cmake)
# whenever a source changes. Layers, bottom to top; screens and levels stand
# side by side and may not include each other. Every spelling of an include
# counts: quotes or angle brackets, indented, or with blanks after the '#'
# (in angle brackets only a layer's folder is the game's: <sys/stat.h> is not).
set(rank_console 0)
set(rank_ui 1)
set(rank_game 2)
set(rank_screens 3)
set(rank_levels 3)
set(rank_shell 4)

set(include_form "^[ \t]*#[ \t]*include[ \t]*([<\"])([^/\">]+)/")
set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" layer ${source})
  if(NOT DEFINED rank_${layer})
    string(APPEND faults "\n  ${source}: src/${layer} is no layer")
    continue()
  endif()
  file(STRINGS ${SRC}/${source} includes REGEX "${include_form}")
  foreach(line ${includes})
    string(REGEX MATCH "${include_form}" found "${line}")
    set(target ${CMAKE_MATCH_2})
    if(target STREQUAL layer OR (CMAKE_MATCH_1 STREQUAL "<" AND NOT DEFINED rank_${target}))
      continue()
    endif()
    if(NOT DEFINED rank_${target} OR NOT rank_${target} LESS rank_${layer})
      string(APPEND faults "\n  ${source}: ${line} (${layer} may include only layers below it)")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up the layers:${faults}")
endif()
file(WRITE ${STAMP} "")
