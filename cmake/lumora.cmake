# Helpers shared by the subsystem folders.
#
# lumora_library(<target> [DEPS <libs...>] [EXTRA <sources...>])
#   Static library from every .cpp of the current folder (new files are
#   picked up without editing the list). Headers are included as
#   "folder/file.h" from the project root.
function(lumora_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${_srcs} ${ARG_EXTRA})
  set_property(GLOBAL APPEND PROPERTY LUMORA_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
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
