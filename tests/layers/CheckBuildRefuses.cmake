# Builds planted sources in the suite's own build tree, one at a time, each against the headers
# and links of one library, and requires the compiler to refuse each with the text given; a
# planted source that keeps the layers must build, so that a refusal is the layers' and not a
# broken root's. A header that is not found is named by the compiler as "<name>: No such file"
# (g++) or "'<name>' file not found" (clang).
#   cmake -DBUILD=<build tree> -DKEPT=<target> -DREFUSED=<target>=<regex>@@... -P CheckBuildRefuses.cmake
cmake_minimum_required(VERSION 3.25)

function(build target result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target "${target}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
build("${KEPT}" code output)
if(NOT code EQUAL 0)
  list(APPEND failures "${KEPT}: a source that keeps the layers did not build:\n${output}")
endif()

string(REPLACE "@@" ";" cases "${REFUSED}")
foreach(case IN LISTS cases)
  string(FIND "${case}" "=" split)
  string(SUBSTRING "${case}" 0 ${split} target)
  math(EXPR after "${split} + 1")
  string(SUBSTRING "${case}" ${after} -1 text)
  build("${target}" code output)
  if(code EQUAL 0)
    list(APPEND failures "${target}: the planted violation built")
  elseif(NOT output MATCHES "${text}")
    list(APPEND failures "${target}: refused, but not for '${text}':\n${output}")
  else()
    message(STATUS "${target}: refused, as expected")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" listed)
  message(FATAL_ERROR "${listed}")
endif()
