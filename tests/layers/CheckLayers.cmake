# Checks the layers by the sources' #include lines, so that the layering holds by the build and
# not by discipline:
#  - editor/, search/ and appinfo/ hold the logic: they include no Qt header and nothing from
#    platform/qt/, only platform/'s face;
#  - outside platform/, only the program entries (app/ and the guard demo's main) include Qt
#    headers or platform/qt/.
# The harnesses (tests/, bench/, fuzz/) drive the program from outside and may reach in; build
# trees and hidden folders are skipped.
#   cmake -DROOT=<source tree> -P CheckLayers.cmake
# Exits with an error that names every offending line.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: give the source tree as -DROOT=<folder>")
endif()

set(harnesses tests bench fuzz)
set(logic_folders editor search appinfo)
set(entry_folders app)
set(entry_files demo/guard/main.cpp)

# A Qt header: <QString>, <QtCore/QString>, <QtWidgets>, or the lower-case <qglobal.h> form.
set(qt_header "^[ \t]*#[ \t]*include[ \t]*[<\"]((Qt[A-Za-z]*/)?Q[A-Za-z0-9_]*(\\.h)?|q[a-z0-9_]*\\.h)[>\"]")
set(qt_helper "^[ \t]*#[ \t]*include[ \t]*[<\"]platform/qt/")

function(is_entry relative result)
  set(${result} FALSE PARENT_SCOPE)
  if(relative IN_LIST entry_files)
    set(${result} TRUE PARENT_SCOPE)
  endif()
  foreach(folder IN LISTS entry_folders)
    if(relative MATCHES "^${folder}/")
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The top-level folders that hold the program's own sources.
file(GLOB top_level RELATIVE "${ROOT}" "${ROOT}/*")
set(program_folders "")
foreach(folder IN LISTS top_level)
  if(IS_DIRECTORY "${ROOT}/${folder}" AND NOT folder MATCHES "^\\." AND NOT folder IN_LIST harnesses
     AND NOT folder STREQUAL "platform" AND NOT EXISTS "${ROOT}/${folder}/CMakeCache.txt")
    list(APPEND program_folders "${folder}")
  endif()
endforeach()

set(violations "")
set(checked 0)
foreach(folder IN LISTS program_folders)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp"
       "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.cc" "${ROOT}/${folder}/*.cxx")
  foreach(relative IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    is_entry("${relative}" entry)
    if(entry)
      continue()
    endif()
    if(folder IN_LIST logic_folders)
      set(where "the logic")
    else()
      set(where "a file that is no program entry")
    endif()
    file(STRINGS "${ROOT}/${relative}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "${qt_header}")
        string(STRIP "${line}" line)
        list(APPEND violations "${relative}: ${line}  (a Qt header in ${where})")
      elseif(line MATCHES "${qt_helper}")
        string(STRIP "${line}" line)
        list(APPEND violations "${relative}: ${line}  (platform/qt/ is for platform/ itself)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "CheckLayers: no sources found under ${ROOT}")
endif()
if(violations)
  list(JOIN violations "\n  " listed)
  message(FATAL_ERROR "The layers do not hold:\n  ${listed}")
endif()
message(STATUS "The layers hold (${checked} sources checked).")
