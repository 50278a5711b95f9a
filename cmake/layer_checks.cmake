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
# rules: the widget-free rules of the pages, dialogs and windows (the files
#   named *_rules.h and *_rules.cpp) stay without widgets. A fault is a Qt
#   header outside QtCore and QtGui (<QWidget>, <QtWidgets/QLabel>,
#   <QtCharts>) included by a rules file or by a project header that it
#   reaches through quoted includes, however deep.
#
# LumoraLayerFaults(<out> <core|main_form|rules> DIRS <folders...> [QT_CORE_DIR <dir>]
#                   [QT_GUI_DIR <dir>])
#   sets <out> to one line per fault ("file:line: why"), empty when none.
# As a script (the tests):
#   cmake -DCHECK=<core|main_form|rules> -DDIRS=<folder;folder> [-DQT_CORE_DIR=<dir>]
#         [-DQT_GUI_DIR=<dir>] -P layer_checks.cmake
# fails and names each file and line.

# IN_LIST in if(), also when run as a script.
cmake_policy(SET CMP0057 NEW)

get_filename_component(LUMORA_LAYER_CHECKS_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The Qt module of an include's header (<QWidget> -> Widgets, <QtGui/QImage>
# -> Gui), found by its folder or, for a bare name, by the header folders of
# QtCore and QtGui first (<QtMath> is QtCore's), then by a module header's
# name (<QtWidgets>, <QtCharts>), any other: "other"; empty for a header that
# is not Qt's.
function(_LumoraQtModule out name qtCoreDir qtGuiDir)
  set(_module "")
  if(name MATCHES "^Qt([A-Za-z]+)/")
    set(_module ${CMAKE_MATCH_1})
  elseif(name MATCHES "^Q[A-Za-z]*$")
    if(EXISTS ${qtCoreDir}/${name})
      set(_module Core)
    elseif(qtGuiDir AND EXISTS ${qtGuiDir}/${name})
      set(_module Gui)
    elseif(name MATCHES "^Qt([A-Za-z]+)$")
      set(_module ${CMAKE_MATCH_1})
    else()
      set(_module other)
    endif()
  endif()
  set(${out} "${_module}" PARENT_SCOPE)
endfunction()

function(_LumoraCoreFault why line qtCoreDir)
  set(_why "")
  if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
    set(_quote ${CMAKE_MATCH_1})
    set(_name ${CMAKE_MATCH_2})
    set(_module "")
    if(_quote STREQUAL "<")
      _LumoraQtModule(_module "${_name}" "${qtCoreDir}" "")
    endif()
    if(_module)
      if(NOT _module STREQUAL "Core")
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

# A widget header: a Qt header that is neither QtCore's nor QtGui's.
function(_LumoraWidgetHeader why line qtCoreDir qtGuiDir)
  set(_why "")
  if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
    _LumoraQtModule(_module "${CMAKE_MATCH_1}" "${qtCoreDir}" "${qtGuiDir}")
    if(_module AND NOT _module STREQUAL "Core" AND NOT _module STREQUAL "Gui")
      set(_why "<${CMAKE_MATCH_1}> is a widget header")
    endif()
  endif()
  set(${why} "${_why}" PARENT_SCOPE)
endfunction()

# The rules files of <files> and every project header they reach: each file
# is read once, its own widget headers and quoted includes kept by its path.
function(_LumoraRulesFaults out files qtCoreDir qtGuiDir)
  set(_faults "")
  foreach(_rules ${files})
    file(RELATIVE_PATH _rules_rel ${LUMORA_LAYER_CHECKS_ROOT} ${_rules})
    set(_todo ${_rules})
    set(_seen)
    while(_todo)
      list(POP_FRONT _todo _file)
      if(_file IN_LIST _seen)
        continue()
      endif()
      list(APPEND _seen ${_file})
      if(NOT DEFINED _read_${_file})
        set(_read_${_file} TRUE)
        set(_own_${_file} "")
        set(_inc_${_file} "")
        file(RELATIVE_PATH _rel ${LUMORA_LAYER_CHECKS_ROOT} ${_file})
        file(STRINGS ${_file} _lines)
        set(_n 0)
        foreach(_line IN LISTS _lines)
          math(EXPR _n "${_n} + 1")
          if(_line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            if(EXISTS ${LUMORA_LAYER_CHECKS_ROOT}/${CMAKE_MATCH_1})
              list(APPEND _inc_${_file} ${LUMORA_LAYER_CHECKS_ROOT}/${CMAKE_MATCH_1})
            endif()
          else()
            _LumoraWidgetHeader(_why "${_line}" "${qtCoreDir}" "${qtGuiDir}")
            if(_why)
              list(APPEND _own_${_file} "${_rel}:${_n}: ${_why}")
            endif()
          endif()
        endforeach()
      endif()
      foreach(_fault IN LISTS _own_${_file})
        if(_file STREQUAL _rules)
          string(APPEND _faults "${_fault}\n")
        else()
          string(APPEND _faults "${_fault}, reached from ${_rules_rel}\n")
        endif()
      endforeach()
      list(APPEND _todo ${_inc_${_file}})
    endwhile()
  endforeach()
  set(${out} "${_faults}" PARENT_SCOPE)
endfunction()

# The files of <dirs> whose names match one of the patterns, sorted.
function(_LumoraFilesOf out dirs)
  set(_files)
  foreach(_dir ${dirs})
    foreach(_pattern ${ARGN})
      file(GLOB _f ${_dir}/${_pattern})
      list(APPEND _files ${_f})
    endforeach()
  endforeach()
  list(SORT _files)
  set(${out} "${_files}" PARENT_SCOPE)
endfunction()

function(LumoraLayerFaults out check)
  cmake_parse_arguments(ARG "" "QT_CORE_DIR;QT_GUI_DIR" "DIRS" ${ARGN})
  if(check STREQUAL "rules")
    _LumoraFilesOf(_files "${ARG_DIRS}" *_rules.h *_rules.cpp)
    _LumoraRulesFaults(_faults "${_files}" "${ARG_QT_CORE_DIR}" "${ARG_QT_GUI_DIR}")
    set(${out} "${_faults}" PARENT_SCOPE)
    return()
  endif()
  if(check STREQUAL "core")
    set(_fault _LumoraCoreFault)
  elseif(check STREQUAL "main_form")
    set(_fault _LumoraMainFormFault)
  else()
    message(FATAL_ERROR "unknown layer check \"${check}\"")
  endif()
  set(_faults "")
  _LumoraFilesOf(_files "${ARG_DIRS}" *.h *.cpp)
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
  LumoraLayerFaults(_faults ${CHECK} DIRS ${DIRS} QT_CORE_DIR "${QT_CORE_DIR}"
                    QT_GUI_DIR "${QT_GUI_DIR}")
  if(_faults)
    # One fault a line, unwrapped, so that editors and tests find file and line.
    message("${_faults}")
    message(FATAL_ERROR "The libraries' layers are broken (listed above).")
  endif()
endif()
