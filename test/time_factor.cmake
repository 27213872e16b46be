# Run by ctest, not by the build: real time-outs are multiplied by
# LOGIC_TIME_FACTOR, a whole number from 1 to 1000 (anything else counts as 1),
# the same rule as host::TimeFactor() in the tests themselves.
function(logic_scale_timeout seconds)
  set(factor "$ENV{LOGIC_TIME_FACTOR}")
  if(NOT factor MATCHES "^[1-9][0-9]?[0-9]?$" AND NOT factor STREQUAL "1000")
    set(factor 1)
  endif()
  math(EXPR scaled "${seconds} * ${factor}")
  if(ARGN)
    set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${scaled})
  endif()
endfunction()
