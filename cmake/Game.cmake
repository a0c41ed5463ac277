# Helpers that give every folder of the tree the same shape: one target per folder, sources globbed
# from the folder itself, includes from the repository root, the project's warning flags.

add_library(game_flags INTERFACE)
target_include_directories(game_flags INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(game_flags INTERFACE -Wall -Wextra -Wpedantic -Werror -ffp-contract=off)
target_compile_features(game_flags INTERFACE cxx_std_20)
# Checks that stop a developer build at a fault that a release build logs and survives.
option(GAME_STRICT_CHECKS "Abort at faults that release builds log and survive (QList index out of range)" OFF)
target_compile_definitions(game_flags INTERFACE LOCKSTEP_STRICT_CHECKS=$<BOOL:${GAME_STRICT_CHECKS}>)

function(_game_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# game_library(<name> [DEPS <targets...>])
# A static library of the folder's sources; DEPS are public, since headers include each other.
# A folder of headers only is an interface library with the same dependencies.
function(game_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  _game_sources(srcs)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    _game_sources(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC game_flags ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE game_flags ${ARG_DEPS})
  endif()
endfunction()

# game_executable(<name> [DEPS <targets...>])
function(game_executable name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  _game_sources(srcs)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE game_flags ${ARG_DEPS})
endfunction()

# game_test(<name> [DEPS <targets...>] [LABELS <labels...>])
# One GoogleTest executable of the folder's sources, its cases registered with CTest. Tests that
# start processes carry a label (e.g. `processes`); tests of code with threads of its own carry
# `threads`, and the target `threaded_tests` builds those alone (the ThreadSanitizer run).
function(game_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  _game_sources(srcs)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE game_flags ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(props ENVIRONMENT "GAME_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if("threads" IN_LIST ARG_LABELS)
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                       PROPERTIES ${props})
endfunction()

# game_bench(<name> [DEPS <targets...>])
# A Google Benchmark executable; `make bench` runs every executable in build/release/bin/bench.
# The target `benches` builds every benchmark.
function(game_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT TARGET benches)
    add_custom_target(benches)
  endif()
  _game_sources(srcs)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE game_flags ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench)
  add_dependencies(benches ${name})
endfunction()

# game_fuzz(<name> [DEPS <targets...>] [CORPUS <dir>])
# A libFuzzer target; `make fuzz` runs each one for a bounded time on its seed corpus.
# The target `fuzzers` builds every fuzz target and only what they need.
function(game_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "DEPS" ${ARGN})
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  _game_sources(srcs)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE game_flags ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
  add_dependencies(fuzzers ${name})
  if(ARG_CORPUS)
    file(WRITE ${CMAKE_BINARY_DIR}/bin/fuzz/${name}.corpus ${ARG_CORPUS})
  endif()
endfunction()

# game_install_program(<name>)
# Installs the program into <prefix>/bin as its own component, so that one program and the data
# (component `data`) can be installed alone: cmake --install <build> --component <name>.
include(GNUInstallDirs)
function(game_install_program name)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${name})
endfunction()
