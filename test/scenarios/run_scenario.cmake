# One scenario: cmake -P run_scenario.cmake -- phone-host --fresh BASE ... SCRIPT
# It passes when phone-host passes and the script checked something; the
# phone root of a passing run is removed, that of a failing one kept for a look.
include(${CMAKE_CURRENT_LIST_DIR}/command_args.cmake)
execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc TIMEOUT 110)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "phone-host ended with ${rc}")
endif()
if(NOT out MATCHES "\nexpect: [1-9][0-9]* passed, 0 failed")
  message(FATAL_ERROR "the scenario checks nothing")
endif()
if(out MATCHES "(^|\n)root: ([^\n]+)\n")
  file(REMOVE_RECURSE "${CMAKE_MATCH_2}")
endif()
