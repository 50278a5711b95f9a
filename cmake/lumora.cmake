# Helpers shared by the subsystem folders.
#
# lumora_library(<target> [DEPS <libs...>] [EXTRA <sources...>])
#   Static library from every .cpp of the current folder (new files are
#   picked up without editing the list). Headers are included as
#   "folder/file.h" from the project root. The call is also the record of the
#   library's layer: its folders are those of its sources (the .cpp files and
#   EXTRA), and it may include the headers of its own folders and of the
#   lumora_ libraries in DEPS, and of theirs, nothing else
#   (lumora_layer_record, cmake/layer_checks.cmake).
function(lumora_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${_srcs} ${ARG_EXTRA})
  set_property(GLOBAL APPEND PROPERTY LUMORA_LIBRARIES ${target})
  set(_folders)
  foreach(_src ${_srcs} ${ARG_EXTRA})
    get_filename_component(_src ${_src} ABSOLUTE)
    get_filename_component(_dir ${_src} DIRECTORY)
    # Sources generated into the build tree are no folder of the project.
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${_dir} _generated)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${_dir} _in_project)
    if(_in_project AND NOT _generated)
      file(RELATIVE_PATH _dir ${PROJECT_SOURCE_DIR} ${_dir})
      list(APPEND _folders ${_dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _folders)
  set_property(TARGET ${target} PROPERTY LUMORA_FOLDERS ${_folders})
  set_property(TARGET ${target} PROPERTY LUMORA_DEPS ${ARG_DEPS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# lumora_layer_record(<file>)
#   Writes the record of every lumora_library called so far into <file>, a
#   CMake script that cmake/layer_checks.cmake reads, and sets
#   LUMORA_LAYER_RECORD to it:
#     LUMORA_LIBRARIES             the libraries
#     LUMORA_FOLDERS_<library>     the folders of its sources
#     LUMORA_REACH_<library>       the library and every lumora_ library that
#                                  its DEPS reach, directly or through others
function(lumora_layer_record file)
  get_property(_libs GLOBAL PROPERTY LUMORA_LIBRARIES)
  set(_text "# Written by lumora_layer_record (cmake/lumora.cmake); do not edit.\n")
  string(APPEND _text "set(LUMORA_LIBRARIES ${_libs})\n")
  foreach(_lib ${_libs})
    get_property(_folders TARGET ${_lib} PROPERTY LUMORA_FOLDERS)
    set(_reach)
    set(_todo ${_lib})
    while(_todo)
      list(POP_FRONT _todo _l)
      if(NOT _l IN_LIST _reach)
        list(APPEND _reach ${_l})
        get_property(_deps TARGET ${_l} PROPERTY LUMORA_DEPS)
        foreach(_d ${_deps})
          if(_d IN_LIST _libs)
            list(APPEND _todo ${_d})
          endif()
        endforeach()
      endif()
    endwhile()
    string(APPEND _text "set(LUMORA_FOLDERS_${_lib} ${_folders})\nset(LUMORA_REACH_${_lib} ${_reach})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${_text}")
  set(LUMORA_LAYER_RECORD ${file} PARENT_SCOPE)
endfunction()

# lumora_test(<name> <folder> LIBS <libs...> [ENV <VAR=value...>])
#   One GoogleTest executable from every .cpp of tests/<folder>/.
function(lumora_test name folder)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The code under test is optimised as the program is; the test code itself
  # (GoogleTest's macros, fixtures) builds two to three times faster without.
  target_compile_options(${name} PRIVATE -O0)
  target_compile_definitions(${name} PRIVATE
    LUMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMORA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set(_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
           "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp" ${ARG_ENV})
  # gtest_discover_tests hands the properties through two list expansions (a
  # command-line define, then the generated script): without this escaping
  # only the first variable reaches the tests. Checked with CMake 3.25: look at
  # "ctest -V" when the CMake version changes.
  string(REPLACE ";" "\\\\\\\\\\\\\\\\;" _env "${_env}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${_env}")
endfunction()
