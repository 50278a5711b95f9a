# Checks that the libraries keep their layers, reading every .h and .cpp of
# the given folders line by line. What a library may include comes from one
# source, its lumora_library(... DEPS ...) call, through the record that
# lumora_layer_record (cmake/lumora.cmake) writes into the build tree.
#
# deps: a library includes the project's headers ("folder/file.h") of its
#   own folders and of the libraries its DEPS reach, nothing else. A fault is
#   an include of a folder of another library, or of a folder of the project
#   that belongs to no library (program/, tests/). The owner of a header is
#   the library with the longest folder its path begins with (app/window/ is
#   lumora_app's, app/store/ lumora_core's).
# core: the application core (lumora_core) is built on QtCore alone. A fault
#   is an include of a Qt header that is not QtCore's (<QWidget>, <QColor>,
#   <QtGui/QImage>), or of a project header outside what the core's DEPS
#   reach (the window, app/pages.h, app/dialogs.h, and every library above).
# main_form: only the window (the folder of app/window/main_window.h) and the
#   program know the main form; the libraries below it receive what they
#   need of it through app/pages.h and app/dialogs.h. A fault names `Form1`
#   or `TForm1` or includes app/window/main_window.h.
# rules: the widget-free rules of the pages, dialogs and windows (the files
#   named *_rules.h and *_rules.cpp) stay without widgets. A fault is a Qt
#   header outside QtCore and QtGui (<QWidget>, <QtWidgets/QLabel>,
#   <QtCharts>) included by a rules file or by a project header that it
#   reaches through quoted includes, however deep.
#
# LumoraLayerFaults(<out> <deps|core|main_form|rules> RECORD <file> [DIRS <folders...>]
#                   [LIBRARY <library>] [QT_CORE_DIR <dir>] [QT_GUI_DIR <dir>])
#   sets <out> to one line per fault ("file:line: why"), empty when none.
#   Without DIRS the check reads the folders of every library of the record
#   (core: the core's; main_form: all but the window's); with DIRS, deps
#   reads them as files of LIBRARY.
# As a script (the tests):
#   cmake -DCHECK=<deps|core|main_form|rules> -DRECORD=<file> [-DDIRS=<folder;folder>]
#         [-DLIBRARY=<library>] [-DQT_CORE_DIR=<dir>] [-DQT_GUI_DIR=<dir>] -P layer_checks.cmake
# fails and names each file and line.

# IN_LIST in if(), also when run as a script.
cmake_policy(SET CMP0057 NEW)

get_filename_component(LUMORA_LAYER_CHECKS_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
# The main form's header: the folder that holds it is the window's.
set(_LUMORA_MAIN_FORM_HEADER app/window/main_window.h)

# The library that owns the project header <name> ("folder/file.h"): the one
# with the longest folder the path begins with; "-" for a header in a folder
# of the project that no library owns; empty for a name without a folder or
# outside the project (a system header included with quotes).
function(_LumoraOwner out name)
  set(_owner "")
  if(name MATCHES "^([^/]+)/")
    set(_top ${CMAKE_MATCH_1})
    set(_best -1)
    get_filename_component(_dir ${name} DIRECTORY)
    foreach(_lib ${LUMORA_LIBRARIES})
      foreach(_folder ${LUMORA_FOLDERS_${_lib}})
        string(LENGTH "${_folder}" _len)
        if((_dir STREQUAL _folder OR _dir MATCHES "^${_folder}/") AND _len GREATER _best)
          set(_owner ${_lib})
          set(_best ${_len})
        endif()
      endforeach()
    endforeach()
    if(NOT _owner AND IS_DIRECTORY ${LUMORA_LAYER_CHECKS_ROOT}/${_top})
      set(_owner -)
    endif()
  endif()
  set(${out} "${_owner}" PARENT_SCOPE)
endfunction()

# Whether the project header <name> lies outside what <library> may include.
function(_LumoraOutside out name library)
  _LumoraOwner(_owner "${name}")
  set(_outside FALSE)
  if(_owner AND NOT _owner IN_LIST LUMORA_REACH_${library})
    set(_outside TRUE)
  endif()
  set(${out} ${_outside} PARENT_SCOPE)
endfunction()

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
    elseif(_quote STREQUAL "\"")
      _LumoraOutside(_outside "${_name}" lumora_core)
      if(_outside)
        set(_why "\"${_name}\" belongs above the core")
      endif()
    endif()
  endif()
  set(${why} "${_why}" PARENT_SCOPE)
endfunction()

function(_LumoraMainFormFault why line qtCoreDir)
  set(_why "")
  string(REPLACE "." "\\." _header "${_LUMORA_MAIN_FORM_HEADER}")
  if(line MATCHES "(^|[^A-Za-z0-9_])T?Form1([^A-Za-z0-9_]|$)" OR line MATCHES "${_header}")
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

# The files of <library> (the .h and .cpp of its folders) whose quoted
# includes lie outside what it may include, appended to <out> as faults.
# Only the include lines are read, the whole file again for the line of a
# fault.
function(_LumoraDepsFaults out files library)
  set(_faults "")
  set(_include "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
  foreach(_file ${files})
    file(STRINGS ${_file} _includes REGEX "${_include}")
    set(_bad)
    foreach(_line IN LISTS _includes)
      if(_line MATCHES "${_include}")
        _LumoraOutside(_outside "${CMAKE_MATCH_1}" ${library})
        if(_outside)
          list(APPEND _bad "${CMAKE_MATCH_1}")
        endif()
      endif()
    endforeach()
    if(_bad)
      file(RELATIVE_PATH _rel ${LUMORA_LAYER_CHECKS_ROOT} ${_file})
      file(STRINGS ${_file} _lines)
      set(_n 0)
      foreach(_line IN LISTS _lines)
        math(EXPR _n "${_n} + 1")
        if(_line MATCHES "${_include}" AND CMAKE_MATCH_1 IN_LIST _bad)
          string(APPEND _faults "${_rel}:${_n}: \"${CMAKE_MATCH_1}\" is outside the DEPS of ${library}\n")
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} "${_faults}" PARENT_SCOPE)
endfunction()

function(LumoraLayerFaults out check)
  cmake_parse_arguments(ARG "" "RECORD;LIBRARY;QT_CORE_DIR;QT_GUI_DIR" "DIRS" ${ARGN})
  if(NOT ARG_RECORD)
    message(FATAL_ERROR "layer check \"${check}\" without the libraries' record (RECORD)")
  endif()
  include(${ARG_RECORD})
  # Without folders: the core's for its check, every library's for the
  # others, the window's left out of the check of the main form.
  if(NOT ARG_DIRS)
    get_filename_component(_window ${_LUMORA_MAIN_FORM_HEADER} DIRECTORY)
    set(_libs ${LUMORA_LIBRARIES})
    if(check STREQUAL "core")
      set(_libs lumora_core)
    endif()
    foreach(_lib ${_libs})
      foreach(_folder ${LUMORA_FOLDERS_${_lib}})
        if(NOT (check STREQUAL "main_form" AND _folder STREQUAL _window))
          list(APPEND ARG_DIRS ${LUMORA_LAYER_CHECKS_ROOT}/${_folder})
        endif()
      endforeach()
    endforeach()
  endif()
  if(check STREQUAL "deps")
    set(_faults "")
    if(ARG_LIBRARY)
      _LumoraFilesOf(_files "${ARG_DIRS}" *.h *.cpp)
      _LumoraDepsFaults(_faults "${_files}" ${ARG_LIBRARY})
    else()
      foreach(_lib ${LUMORA_LIBRARIES})
        set(_dirs)
        foreach(_folder ${LUMORA_FOLDERS_${_lib}})
          list(APPEND _dirs ${LUMORA_LAYER_CHECKS_ROOT}/${_folder})
        endforeach()
        _LumoraFilesOf(_files "${_dirs}" *.h *.cpp)
        _LumoraDepsFaults(_f "${_files}" ${_lib})
        string(APPEND _faults "${_f}")
      endforeach()
    endif()
    set(${out} "${_faults}" PARENT_SCOPE)
    return()
  endif()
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
  LumoraLayerFaults(_faults ${CHECK} RECORD "${RECORD}" DIRS ${DIRS} LIBRARY "${LIBRARY}"
                    QT_CORE_DIR "${QT_CORE_DIR}" QT_GUI_DIR "${QT_GUI_DIR}")
  if(_faults)
    # One fault a line, unwrapped, so that editors and tests find file and line.
    message("${_faults}")
    message(FATAL_ERROR "The libraries' layers are broken (listed above).")
  endif()
endif()
