# Flags every target of the project shares. Exact single-precision results
# depend on each operation being rounded on its own: no contraction into
# fused multiply-adds and no fast-math reassociation, on any target.
add_library(ghg_options INTERFACE)
target_compile_options(ghg_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wdouble-promotion -Wfloat-equal -Wnon-virtual-dtor -Wmissing-declarations
  -Wold-style-cast -Wcast-qual -Wformat=2 -Wundef -Wnull-dereference
  -Wimplicit-fallthrough -Wextra-semi -Woverloaded-virtual -Wcast-align
  -ffp-contract=off -fno-fast-math
  # GCC 12 reports std::string concatenations falsely at -O3 (its bug 105329).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
# CI builds with warnings as errors, so that a new warning cannot land.
if(GHG_WARNINGS_AS_ERRORS)
  target_compile_options(ghg_options INTERFACE -Werror)
endif()
if(GHG_SANITIZE)
  target_compile_options(ghg_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ghg_options INTERFACE -fsanitize=address,undefined)
endif()
if(GHG_THREAD_SANITIZER)
  if(GHG_SANITIZE OR GHG_FUZZ)
    message(FATAL_ERROR "ThreadSanitizer cannot share a build with AddressSanitizer: use a build folder of its own (the tsan preset)")
  endif()
  target_compile_options(ghg_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(ghg_options INTERFACE -fsanitize=thread)
endif()
if(GHG_FUZZ)
  # Coverage for libFuzzer in every target, so the library's branches guide it;
  # the fuzz targets themselves link the fuzzer's runtime.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GHG_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ (the fuzz preset does)")
  endif()
  target_compile_options(ghg_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ghg_options INTERFACE -fsanitize=address,undefined)
endif()

# ghg_add_test(NAME SOURCES... LIBS ... [NEEDS TOOL]): a GoogleTest executable
# with the project's warnings, registered with CTest. Each test is labelled
# with the folder it tests (modelio, ghgtally, ...): `ctest -L ghguncertainty`
# runs one program's tests. Tests that skip themselves where an optional tool
# is missing name it with NEEDS: their names end in "(needs TOOL)", so that
# ctest's list of the tests that did not run says why. The tests find the
# programs and the checkout through ghg_testsupport's compile definitions
# (GHG_BIN_DIR and GHG_SOURCE_DIR in the environment override them).
function(ghg_add_test name)
  cmake_parse_arguments(ARG "" "NEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ghg_options GTest::gtest_main)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  set(suffix)
  if(ARG_NEEDS)
    set(suffix TEST_SUFFIX " (needs ${ARG_NEEDS})")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${suffix} PROPERTIES LABELS ${folder})
endfunction()

# ghg_add_program(NAME SOURCES... LIBS ...): a program of the system, in its
# own folder. Its logic is the static library NAME_core (src/ minus main.cpp,
# headers in include/), which the tests link; src/main.cpp alone makes the
# program, which is installed in bin/. The folder's tests/ joins the build
# when tests are on.
function(ghg_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_core STATIC ${ARG_SOURCES})
  target_include_directories(${name}_core PUBLIC include PRIVATE src)
  target_link_libraries(${name}_core PUBLIC ${ARG_LIBS})
  add_executable(${name} src/main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  ghg_add_man_page(${name})
  if(GHG_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endfunction()
