# Runs one program and checks how it ends: cmake -DCMD=<program;args> -DRC=<exit code>
# [-DOUT=<regex the output must match>] [-DSECONDS=<deadline>] -P RunExpect.cmake
if(NOT DEFINED SECONDS)
  set(SECONDS 60)
endif()
execute_process(COMMAND ${CMD} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${SECONDS})
if(NOT "${rc}" STREQUAL "${RC}")
  message(FATAL_ERROR "${CMD}: exit ${rc}, expected ${RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED OUT AND NOT "${out}${err}" MATCHES "${OUT}")
  message(FATAL_ERROR "${CMD}: output does not match '${OUT}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
