# Shared helpers for the folders' CMakeLists.

set(ORV_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# CI builds with warnings as errors, so none comes back unseen.
if("$ENV{CI}" STREQUAL "true")
  set(_orv_werror_default ON)
else()
  set(_orv_werror_default OFF)
endif()
option(ORV_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${_orv_werror_default})
if(ORV_WARNINGS_AS_ERRORS)
  list(APPEND ORV_WARNINGS -Werror)
endif()

# orv_add_library(<target> SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
# A folder's library. LIBS are the libraries its headers expose (linked
# PUBLIC); PRIVATE_LIBS those only its sources use, so their headers do not
# reach the folders above. Includes stay rooted at the repository top
# ("platform/db/IBSQL.h"), but the include path holds only this folder, and
# the folders of what it links publicly: an include of a folder above, or of
# Qt in a library that does not link Qt, does not compile.
function(orv_add_library target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  orv_folder_include_dir(_inc)
  target_include_directories(${target} PUBLIC ${_inc})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  if(A_LIBS)
    target_link_libraries(${target} PUBLIC ${A_LIBS})
  endif()
  if(A_PRIVATE_LIBS)
    target_link_libraries(${target} PRIVATE ${A_PRIVATE_LIBS})
  endif()
endfunction()

# orv_folder_include_dir(<var>)
# A directory in the build tree that holds nothing but a link to the current
# source folder at its path from the repository top.
function(orv_folder_include_dir var)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _key "${_rel}")
  set(_root ${PROJECT_BINARY_DIR}/orv_include/${_key})
  if(NOT EXISTS ${_root}/${_rel})
    get_filename_component(_parent ${_root}/${_rel} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_rel} SYMBOLIC)
  endif()
  set(${var} ${_root} PARENT_SCOPE)
endfunction()

# Libraries that give a test executable its database fixtures.
set(ORV_DATABASE_TEST_LIBS orvenda_platform_db_testing orvenda_schema_testing)

# orv_add_tests(<name> SOURCES ... [LIBS ...] [GUI] [XSERVER] [TIMEOUT <seconds>])
# One GoogleTest executable per folder, registered with CTest. GUI tests get a
# main() that creates a QApplication on the offscreen platform first;
# XSERVER ones (the journeys) run on a real X server under a window manager
# instead: ctest starts them under xvfb-run, which starts and ends an Xvfb of
# their own, through a script that runs openbox on it around them.
# A test's timeout overrides `ctest --timeout`, so it is kept short enough
# that a hang frees CI soon: a minute, five where the tests create
# databases, or TIMEOUT for an executable that needs another.
set(ORV_TEST_TIMEOUT_SCALE 1 CACHE STRING "Multiplies every test's timeout")

function(orv_add_tests name)
  if(NOT ORV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI;XSERVER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${ORV_WARNINGS})
  target_compile_definitions(${name} PRIVATE ORV_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  if(A_GUI OR A_XSERVER)
    target_link_libraries(${name} PRIVATE ${A_LIBS} orvenda_testmain_gui GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} orvenda_testmain GTest::gtest)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 60)
    foreach(lib IN LISTS A_LIBS)
      if(lib IN_LIST ORV_DATABASE_TEST_LIBS)
        set(A_TIMEOUT 300)
      endif()
    endforeach()
  endif()
  # Sanitized builds run several times slower; their timeouts stretch alike.
  math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${ORV_TEST_TIMEOUT_SCALE}")
  if(A_XSERVER)
    find_program(ORV_XVFB_RUN xvfb-run)
    find_program(ORV_OPENBOX openbox)
    if(NOT ORV_XVFB_RUN OR NOT ORV_OPENBOX)
      message(FATAL_ERROR "${name} runs under xvfb-run with openbox: install the packages xvfb, xauth and openbox (scripts/setup.sh)")
    endif()
    # A screen as large as a desktop's, in colour; -a takes a free display.
    add_test(NAME ${name} COMMAND ${ORV_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
      ${PROJECT_SOURCE_DIR}/app/journeys/desktop/under-window-manager.sh
      $<TARGET_FILE:${name}> --gtest_brief=1)
    # A person's desktop is not shared with a dozen busy test programs:
    # the window manager's placing and focusing keep their own pace.
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    set(_platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set(_platform offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${_platform};ORV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT ${A_TIMEOUT})
endfunction()

# orv_add_fuzz_target(<name> LIBRARY <lib>... SOURCES ... SEEDS <folder>
#                     [LIBS ...] [INCLUDES ...])
# A fuzz target's entry point (LLVMFuzzerTestOneInput). Every build with tests
# makes it <name>_replay, which ctest runs over each file of the seed folder,
# so the target cannot rot unseen. With -DORV_BUILD_FUZZ=ON and clang it is
# also a libFuzzer target, in a build folder of its own:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORV_BUILD_FUZZ=ON
#   build-fuzz/<folder>/<name> -max_len=65536 corpus/ <seed folder> -max_total_time=600
# LIBRARY are the libraries under test (instrumented in the fuzzing build),
# LIBS what else the entry point links.
function(orv_add_fuzz_target name)
  cmake_parse_arguments(A "" "SEEDS" "LIBRARY;SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT A_SEEDS)
    message(FATAL_ERROR "fuzz target ${name} has no SEEDS folder")
  endif()
  if(ORV_BUILD_TESTS)
    add_executable(${name}_replay ${A_SOURCES} ${PROJECT_SOURCE_DIR}/testsupport/FuzzReplay.cpp)
    target_compile_options(${name}_replay PRIVATE ${ORV_WARNINGS})
    target_include_directories(${name}_replay PRIVATE ${A_INCLUDES})
    target_link_libraries(${name}_replay PRIVATE ${A_LIBRARY} ${A_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/${A_SEEDS})
    set_tests_properties(${name}_replay PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  endif()
  if(NOT ORV_BUILD_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORV_BUILD_FUZZ needs clang (libFuzzer)")
  endif()
  set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  foreach(lib IN LISTS A_LIBRARY)
    target_compile_options(${lib} PRIVATE ${flags} -fsanitize=fuzzer-no-link)
    # Whatever links the instrumented library needs the sanitizer runtimes.
    target_link_options(${lib} INTERFACE ${flags})
  endforeach()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${flags} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE ${flags} -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  target_link_libraries(${name} PRIVATE ${A_LIBRARY} ${A_LIBS})
endfunction()
