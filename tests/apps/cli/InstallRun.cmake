# Installs the data and one program into a fresh prefix, runs the program from another folder with
# no hint of the checkout, and checks that it found the installed data folder:
# cmake -DBUILD=<build dir> -DPREFIX=<prefix> -DCOMPONENT=<component> -DPROGRAM=<installed name>
#       -DEXPECT=<regex> -DRC=<exit code>
#       [-DARGS=<args>] -P InstallRun.cmake
file(REMOVE_RECURSE ${PREFIX})
foreach(component IN ITEMS data ${COMPONENT})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component ${component} --strip
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing ${component}: exit ${rc}\n${err}")
  endif()
endforeach()
set(elsewhere ${PREFIX}/elsewhere)
file(MAKE_DIRECTORY ${elsewhere})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PARTYGAME_DATA_DIR ${PREFIX}/bin/${PROGRAM} ${ARGS}
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
file(REMOVE_RECURSE ${PREFIX})
if(NOT "${rc}" STREQUAL "${RC}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit ${rc}, expected ${RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM}: output does not match '${EXPECT}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
