# Only the window (app/window) and the program know the main form: the
# libraries below it receive what they need of it through app/pages.h and
# app/dialogs.h.
#
#   cmake -DDIRS=<folder;folder> -P main_form_users.cmake
# reads every .h and .cpp of the folders and fails, naming file and line,
# where one names the main form (`Form1`, `TForm1`) or includes its header.

get_filename_component(_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_faults "")
set(_files)
foreach(_dir ${DIRS})
  file(GLOB _f ${_dir}/*.h ${_dir}/*.cpp)
  list(APPEND _files ${_f})
endforeach()
list(SORT _files)
foreach(_file ${_files})
  file(STRINGS ${_file} _lines)
  set(_n 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _n "${_n} + 1")
    if(_line MATCHES "(^|[^A-Za-z0-9_])T?Form1([^A-Za-z0-9_]|$)" OR _line MATCHES "app/window/main_window\\.h")
      file(RELATIVE_PATH _rel ${_root} ${_file})
      string(APPEND _faults "${_rel}:${_n}: reaches the main form\n")
    endif()
  endforeach()
endforeach()
if(_faults)
  message("${_faults}")
  message(FATAL_ERROR "Only app/window and program/ may reach the main form (listed above).")
endif()
