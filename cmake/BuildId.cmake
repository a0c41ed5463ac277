# Writes the build id into a source file, touching it only when the id changes:
# cmake -DSOURCE_DIR=<checkout> -DOUT=<file> [-DBUILD_ID=<id>] -P BuildId.cmake
if(NOT BUILD_ID)
  execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE BUILD_ID OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT BUILD_ID)
    set(BUILD_ID unknown)
  endif()
endif()
string(REPLACE "\\" "\\\\" BUILD_ID "${BUILD_ID}")
string(REPLACE "\"" "\\\"" BUILD_ID "${BUILD_ID}")
set(text "namespace app {\nextern const char* const kBuildId;\nconst char* const kBuildId = \"${BUILD_ID}\";\n}  // namespace app\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUT} "${text}")
endif()
