# Checks that the libraries keep their layers, reading every .h and .cpp of
# the given folders line by line.
#
# core: the application core (lumora_core) is built on QtCore alone. A fault
#   is an include of a Qt header that is not QtCore's (<QWidget>, <QColor>,
#   <QtGui/QImage>), of the window (app/window/, app/pages.h, app/dialogs.h)
#   or of a library above the core (pages/, dialogs/, binning/, log/,
#   reports/, draw/, files/, program/).
# main_form: only the window (app/window) and the program know the main
#   form; the libraries below it receive what they need of it through
#   app/pages.h and app/dialogs.h. A fault names `Form1` or `TForm1` or
#   includes app/window/main_window.h.
#
# LumoraLayerFaults(<out> <core|main_form> DIRS <folders...> [QT_CORE_DIR <dir>])
#   sets <out> to one line per fault ("file:line: why"), empty when none.
# As a script (the tests):
#   cmake -DCHECK=<core|main_form> -DDIRS=<folder;folder> [-DQT_CORE_DIR=<dir>] -P layer_checks.cmake
# fails and names each file and line.

get_filename_component(LUMORA_LAYER_CHECKS_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(_LumoraCoreFault why line qtCoreDir)
  set(_why "")
  if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
    set(_quote ${CMAKE_MATCH_1})
    set(_name ${CMAKE_MATCH_2})
    if(_name MATCHES "^Qt([A-Za-z]+)(/|$)")
      if(NOT CMAKE_MATCH_1 STREQUAL "Core")
        set(_why "<${_name}> is not a QtCore header")
      endif()
    elseif(_quote STREQUAL "<" AND _name MATCHES "^Q[A-Za-z]*$")
      if(NOT EXISTS ${qtCoreDir}/${_name})
        set(_why "<${_name}> is not a QtCore header")
      endif()
    elseif(_name MATCHES "^app/window/" OR _name STREQUAL "app/pages.h" OR _name STREQUAL "app/dialogs.h"
           OR _name MATCHES "^(pages|dialogs|binning|log|reports|draw|files|program)/")
      set(_why "\"${_name}\" belongs above the core")
    endif()
  endif()
  set(${why} "${_why}" PARENT_SCOPE)
endfunction()

function(_LumoraMainFormFault why line qtCoreDir)
  set(_why "")
  if(line MATCHES "(^|[^A-Za-z0-9_])T?Form1([^A-Za-z0-9_]|$)" OR line MATCHES "app/window/main_window\\.h")
    set(_why "reaches the main form")
  endif()
  set(${why} "${_why}" PARENT_SCOPE)
endfunction()

function(LumoraLayerFaults out check)
  cmake_parse_arguments(ARG "" "QT_CORE_DIR" "DIRS" ${ARGN})
  if(check STREQUAL "core")
    set(_fault _LumoraCoreFault)
  elseif(check STREQUAL "main_form")
    set(_fault _LumoraMainFormFault)
  else()
    message(FATAL_ERROR "unknown layer check \"${check}\"")
  endif()
  set(_faults "")
  set(_files)
  foreach(_dir ${ARG_DIRS})
    file(GLOB _f ${_dir}/*.h ${_dir}/*.cpp)
    list(APPEND _files ${_f})
  endforeach()
  list(SORT _files)
  foreach(_file ${_files})
    file(STRINGS ${_file} _lines)
    set(_n 0)
    foreach(_line IN LISTS _lines)
      math(EXPR _n "${_n} + 1")
      cmake_language(CALL ${_fault} _why "${_line}" "${ARG_QT_CORE_DIR}")
      if(_why)
        file(RELATIVE_PATH _rel ${LUMORA_LAYER_CHECKS_ROOT} ${_file})
        string(APPEND _faults "${_rel}:${_n}: ${_why}\n")
      endif()
    endforeach()
  endforeach()
  set(${out} "${_faults}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  LumoraLayerFaults(_faults ${CHECK} DIRS ${DIRS} QT_CORE_DIR "${QT_CORE_DIR}")
  if(_faults)
    # One fault a line, unwrapped, so that editors and tests find file and line.
    message("${_faults}")
    message(FATAL_ERROR "The libraries' layers are broken (listed above).")
  endif()
endif()
