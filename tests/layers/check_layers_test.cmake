# The layer check on small source trees: one that points only down passes,
# and each spelling of an include that points up fails it, named in its
# message. cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch dir> -P this file.
function(run_check name expect_fail source_file text)
  set(tree ${WORK}/${name})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/src/game/state.h "#pragma once\n#include \"console/console.h\"\n")
  file(WRITE ${tree}/src/console/console.h "#pragma once\n")
  file(WRITE ${tree}/src/levels/frame.h "#pragma once\n#include <game/state.h>\n")
  file(WRITE ${tree}/src/${source_file} "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${tree}/src -DSTAMP=${tree}/stamp -P ${CHECK}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  if(expect_fail)
    if(status EQUAL 0)
      message(SEND_ERROR "${name}: the check passed an include that points up")
    elseif(NOT err MATCHES "${source_file}")
      message(SEND_ERROR "${name}: the check failed without naming ${source_file}:\n${err}")
    endif()
  elseif(NOT status EQUAL 0)
    message(SEND_ERROR "${name}: the check failed a tree that points only down:\n${err}")
  endif()
endfunction()

run_check(down FALSE shell/main.cpp "#include \"levels/frame.h\"\n#include <game/state.h>\n")
run_check(quoted TRUE console/ops.cpp "#include \"game/state.h\"\n")
run_check(angle TRUE console/ops.cpp "#include <sys/stat.h>\n#include <levels/frame.h>\n")
run_check(indented TRUE game/files.cpp "  #include \"levels/frame.h\"\n")
run_check(spaced TRUE game/files.cpp "# include \"levels/frame.h\"\n")
run_check(side_by_side TRUE levels/case1.cpp "#include \"screens/shop.h\"\n")
