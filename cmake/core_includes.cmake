# The application core (lumora_core) is built on QtCore alone: no widget,
# no picture, nothing of the main window or the libraries above it.
#
# LumoraCheckCoreIncludes(<out> DIRS <folders...> QT_CORE_DIR <dir>)
#   Reads every .h and .cpp of the folders and sets <out> to one line per
#   include that breaks the rule ("file:line: ..."), empty when none does:
#   - a Qt header that is not QtCore's (<QWidget>, <QColor>, <QtGui/QImage>);
#   - a header of the window (app/window/, app/pages.h, app/dialogs.h) or of
#     a library above the core (pages/, dialogs/, binning/, log/, reports/,
#     draw/, files/, program/).
#
# As a script (the test that runs the check over the core folders, or over a
# folder of examples):
#   cmake -DDIRS=<folder;folder> -DQT_CORE_DIR=<dir> -P core_includes.cmake
# fails and names each file and line.

get_filename_component(LUMORA_CORE_INCLUDES_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(LumoraCheckCoreIncludes out)
  cmake_parse_arguments(ARG "" "QT_CORE_DIR" "DIRS" ${ARGN})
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
      if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(_quote ${CMAKE_MATCH_1})
      set(_name ${CMAKE_MATCH_2})
      set(_why "")
      if(_name MATCHES "^Qt([A-Za-z]+)(/|$)")
        if(NOT CMAKE_MATCH_1 STREQUAL "Core")
          set(_why "<${_name}> is not a QtCore header")
        endif()
      elseif(_quote STREQUAL "<" AND _name MATCHES "^Q[A-Za-z]*$")
        if(NOT EXISTS ${ARG_QT_CORE_DIR}/${_name})
          set(_why "<${_name}> is not a QtCore header")
        endif()
      elseif(_name MATCHES "^app/window/" OR _name STREQUAL "app/pages.h" OR _name STREQUAL "app/dialogs.h"
             OR _name MATCHES "^(pages|dialogs|binning|log|reports|draw|files|program)/")
        set(_why "\"${_name}\" belongs above the core")
      endif()
      if(_why)
        file(RELATIVE_PATH _rel ${LUMORA_CORE_INCLUDES_ROOT} ${_file})
        string(APPEND _faults "${_rel}:${_n}: ${_why}\n")
      endif()
    endforeach()
  endforeach()
  set(${out} "${_faults}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  LumoraCheckCoreIncludes(_faults DIRS ${DIRS} QT_CORE_DIR ${QT_CORE_DIR})
  if(_faults)
    # One fault a line, unwrapped, so that editors and tests find file and line.
    message("${_faults}")
    message(FATAL_ERROR "The core includes headers of the window or above (listed above).")
  endif()
endif()
