# Checks that building one target builds the targets it needs beside it:
# asks the Ninja build tree for every input of TARGET and names each of
# NEEDS (target names, `,`-separated) that is not among them.
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<tree> -DTARGET=<target> -DNEEDS=<a,b> -P <this file>
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t inputs ${TARGET}
                OUTPUT_VARIABLE _inputs RESULT_VARIABLE _result ERROR_VARIABLE _error)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "ninja could not list the inputs of ${TARGET}: ${_error}")
endif()
string(REPLACE "\n" ";" _inputs "${_inputs}")
string(REPLACE "," ";" NEEDS "${NEEDS}")
set(_missing)
foreach(_need IN LISTS NEEDS)
  set(_found FALSE)
  foreach(_input IN LISTS _inputs)
    if(_input MATCHES "(^|/)${_need}$")
      set(_found TRUE)
      break()
    endif()
  endforeach()
  if(NOT _found)
    list(APPEND _missing ${_need})
  endif()
endforeach()
if(_missing)
  message(FATAL_ERROR "building ${TARGET} does not build ${_missing}")
endif()
message(STATUS "building ${TARGET} builds ${NEEDS}")
