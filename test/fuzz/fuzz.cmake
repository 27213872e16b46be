# Fuzz targets (test/fuzz/<target>/): one source defining
# LLVMFuzzerTestOneInput, with seeds/ and regressions/ beside it.
#
#   logic_fuzz_target(NAME SOURCE... [UNITS FILE...] [INCLUDES DIR...] [OPTIONS FLAG...] [LIBS LIB...]
#                     [DEFINES DEF...] [RUNS N])
# UNITS are the parser units (paths from the source root) compiled into the
# target, INCLUDES further header folders, OPTIONS further compile flags, LIBS
# the libraries the units need, DEFINES compile definitions; the platform core
# is linked in.
# The host test and ARM builds link the target with a replay main and run
# every seed and regression once (ctest fuzz.NAME, label fuzz). The fuzzing
# build (LOGIC_FUZZ) links it with libFuzzer and explores N inputs from a
# fixed seed (ctest fuzz.NAME, see explore.cmake).
set(LOGIC_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(logic_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "RUNS" "UNITS;INCLUDES;OPTIONS;LIBS;DEFINES")
  set(units "")
  set(includes ${arg_INCLUDES})
  foreach(unit ${arg_UNITS})
    list(APPEND units ${CMAKE_SOURCE_DIR}/${unit})
    get_filename_component(unit_dir ${CMAKE_SOURCE_DIR}/${unit} DIRECTORY)
    list(APPEND includes ${unit_dir})
  endforeach()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(LOGIC_FUZZ)
    set(exe fuzz-${name})
    add_executable(${exe} ${arg_UNPARSED_ARGUMENTS} ${units})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer,address,undefined)
    if(NOT arg_RUNS)
      message(FATAL_ERROR "fuzz target ${name}: RUNS is missing")
    endif()
    add_test(NAME fuzz.${name}
             COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${exe}> -DRUNS=${arg_RUNS}
                     -DTMP=${CMAKE_BINARY_DIR}/fuzz-runs/${name} -DSEEDS=${dir}/seeds
                     -DREGRESSIONS=${dir}/regressions -P ${LOGIC_FUZZ_DIR}/explore.cmake)
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 200)
  else()
    if(NOT TARGET logic_fuzz_replay)
      add_library(logic_fuzz_replay STATIC ${LOGIC_FUZZ_DIR}/replay_main.cpp)
      logic_strict(logic_fuzz_replay)
    endif()
    set(exe fuzz-${name}-replay)
    add_executable(${exe} ${arg_UNPARSED_ARGUMENTS} ${units})
    target_link_libraries(${exe} PRIVATE logic_fuzz_replay)
    # Every library kept: the libraries resolve each other's symbols at load.
    target_link_options(${exe} PRIVATE -Wl,--no-as-needed)
    # Started by its target name: the ARM build runs it under the emulator.
    add_test(NAME fuzz.${name} COMMAND ${exe} ${dir}/seeds ${dir}/regressions)
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}_properties.cmake)
    file(WRITE ${script} "logic_scale_timeout(120 fuzz.${name})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${LOGIC_TIME_FACTOR_SCRIPT} ${script})
  endif()
  target_include_directories(${exe} PRIVATE ${includes})
  target_compile_options(${exe} PRIVATE ${arg_OPTIONS})
  target_compile_definitions(${exe} PRIVATE ${arg_DEFINES})
  target_link_libraries(${exe} PRIVATE plat_core rirlib ${arg_LIBS})
  logic_strict(${exe})
endfunction()

# The fuzzing build's own list of targets (the test build finds them through
# the glob of test/CMakeLists.txt).
function(logic_fuzz_targets)
  file(GLOB lists CONFIGURE_DEPENDS ${LOGIC_FUZZ_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list ${lists})
    get_filename_component(target_dir ${list} DIRECTORY)
    add_subdirectory(${target_dir})
  endforeach()
endfunction()
