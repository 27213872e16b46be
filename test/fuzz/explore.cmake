# One bounded exploration of a fuzz target (ctest in the fuzzing build):
# a fixed seed and run count, never wall time, so a red run repeats with the
# command line printed here. New inputs go to a fresh folder under the build
# tree; the seeds and regressions are only read, as they never come first.
#   cmake -DFUZZER=... -DRUNS=N -DTMP=DIR -DSEEDS=DIR -DREGRESSIONS=DIR -P explore.cmake
file(REMOVE_RECURSE ${TMP})
file(MAKE_DIRECTORY ${TMP}/corpus)
set(cmd ${FUZZER} -seed=1 -runs=${RUNS} -rss_limit_mb=1024 -timeout=10 -artifact_prefix=${TMP}/ ${TMP}/corpus
        ${SEEDS} ${REGRESSIONS})
string(JOIN " " line ${cmd})
message("fuzz: ${line}")
execute_process(COMMAND ${cmd} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(WRITE ${TMP}/fuzz.log "${out}")
if(NOT status EQUAL 0)
  message("${out}")
  message(FATAL_ERROR "fuzz: failed (${status}); inputs and crash files in ${TMP}")
endif()
# libFuzzer's final statistics: the last "DONE" line.
string(REGEX MATCHALL "#[0-9]+[ \t]+DONE[^\n]*" done "${out}")
message("fuzz: ${done}")
