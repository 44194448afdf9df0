# Checks the layers by the sources themselves, so that the layering holds by the build and not by
# discipline:
#  - each folder includes only from the folders below it (the allow-list below), over every
#    #include line of every source, whether it names the file from the root, from its own folder
#    or with <>;
#  - no include names its file from beside the including file ("../", "./"): the compiler holds
#    the folders' links through the header roots (cmake/HeaderRoots.cmake), and a quoted name
#    found beside the includer is the one path past them;
#  - outside platform/, only the program entries (app/ and the guard demo's main) include Qt
#    headers, and no other source names a Qt type, macro or function either (Qt's names can
#    arrive through an include that shows no Qt).
# The harnesses (tests/, bench/, fuzz/) drive the program from outside and may reach in; build
# trees and hidden folders are skipped. What the Qt-free libraries link and define is checked by
# CheckQtFree.cmake.
#   cmake -DROOT=<source tree> -P CheckLayers.cmake
# Exits with an error that names every offending file and line.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: give the source tree as -DROOT=<folder>")
endif()

set(harnesses tests bench fuzz)
set(entry_folders app)
set(entry_files demo/guard/main.cpp)

# Where each source belongs: the longest of these beginnings of its path names its layer.
set(layer_prefixes
  "document/=document"
  "storage/=storage"
  "find/=find"
  "compare/=compare"
  "recovery/=recovery"
  "bookmarks/=bookmarks"
  "session/=session"
  "search/=search"
  "inspect/=inspect"
  "bookmarkview/=bookmarkview"
  "diffview/=diffview"
  "editor/=editor"
  "platform/=platform"
  "platform/win/=platform/win"
  "platform/qt/=platform/qt"
  "appinfo/=appinfo"
  "appinfo/core/=appinfo/core"
  "overview/=overview"
  "overview/core/=overview/core"
  "app/=app"
  "demo/guard/=demo/guard"
  "resources/=resources"
  "tests/=harness"
  "bench/=harness"
  "fuzz/=harness"
  # A digit's value, which every reader of number texts shares; it includes nothing of ours.
  "platform/Digits.h=shared")

# What each layer may include besides itself and the shared headers. platform/win/ goes with
# platform/'s face, with storage/ (its files and saves) under it; platform/qt/ is for platform/ itself
# and the program entries.
set(face platform platform/win storage)
set(may_include_document "")
set(may_include_storage document)
set(may_include_find document)
set(may_include_compare document storage)
set(may_include_recovery document)
set(may_include_bookmarks document storage recovery)
set(may_include_session document storage recovery)
set(may_include_platform ${face} platform/qt document)
set(may_include_platform/win ${face} platform/qt)
set(may_include_platform/qt ${face} platform/qt)
set(may_include_appinfo/core "")
set(may_include_overview/core document)
set(may_include_overview editor overview/core document find ${face})
set(may_include_appinfo ${face} appinfo/core)
set(may_include_editor document find recovery session ${face} appinfo appinfo/core bookmarks overview/core)
set(may_include_search editor find document ${face})
set(may_include_inspect editor document ${face})
set(may_include_bookmarkview editor bookmarks document ${face})
set(may_include_diffview editor compare document ${face})
set(may_include_app document find recovery session bookmarks bookmarkview compare diffview ${face} platform/qt appinfo appinfo/core editor search
    inspect overview overview/core)
set(may_include_demo/guard ${face} appinfo appinfo/core)
set(may_include_resources "")
set(may_include_shared "")
set(entry_may_include platform/qt)

# A Qt header: <QString>, <QtCore/QString>, <QtWidgets>, or the lower-case <qglobal.h> form.
set(qt_header "^[ \t]*#[ \t]*include[ \t]*[<\"]((Qt[A-Za-z]*/)?Q[A-Za-z0-9_]*(\\.h)?|q[a-z0-9_]*\\.h)[>\"]")
# A Qt name in code: a class and what follows it (QString::number), the Qt namespace, Qt's macros
# (Q_OBJECT, QT_VERSION), its C-level helpers (qt_assert) and its global functions (qHash(...)).
set(qt_name "(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)?|Qt::[A-Za-z_][A-Za-z0-9_]*|Q_[A-Z][A-Z_]*|QT_[A-Z][A-Z0-9_]*|qt_[A-Za-z0-9_]+|q[A-Z][A-Za-z0-9_]*[ \t]*\\()")
set(include_line "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")

function(layer_of relative result)
  set(best "")
  set(best_length 0)
  foreach(entry IN LISTS layer_prefixes)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} prefix)
    math(EXPR after "${split} + 1")
    string(SUBSTRING "${entry}" ${after} -1 layer)
    string(LENGTH "${prefix}" length)
    string(FIND "${relative}" "${prefix}" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best "${layer}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${result} "${best}" PARENT_SCOPE)
endfunction()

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

# The file an include line names, relative to the root: a quoted name is looked for beside the
# including file first, as the compiler does, then from the root; one that starts with "./" or
# "../" is taken from beside the file. Empty for a file outside the tree.
function(included_file relative bracket name result)
  get_filename_component(folder "${ROOT}/${relative}" DIRECTORY)
  if(bracket STREQUAL "\"" AND (EXISTS "${folder}/${name}" OR name MATCHES "^\\.\\.?/"))
    get_filename_component(path "${folder}/${name}" ABSOLUTE)
  else()
    get_filename_component(path "${ROOT}/${name}" ABSOLUTE)
  endif()
  file(RELATIVE_PATH path "${ROOT}" "${path}")
  if(path MATCHES "^\\.\\./")
    set(path "")
  endif()
  set(${result} "${path}" PARENT_SCOPE)
endfunction()

# The source's code without its comments, string and character literals, where Qt's names may
# stand harmlessly.
function(code_of relative result)
  file(READ "${ROOT}/${relative}" text)
  # Escaped characters first, so that an escaped quote ends no literal; and nothing of the list
  # syntax (";", "[", "]") is left to split or join the text.
  string(REPLACE "\\\\" "__" text "${text}")
  string(REPLACE "\\\"" "__" text "${text}")
  string(REPLACE "\\'" "__" text "${text}")
  string(REPLACE "\\" "_" text "${text}")
  string(REPLACE ";" " " text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "'[^'\n]*'" "''" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# The top-level folders that hold the program's own sources.
file(GLOB top_level RELATIVE "${ROOT}" "${ROOT}/*")
set(program_folders "")
foreach(folder IN LISTS top_level)
  if(IS_DIRECTORY "${ROOT}/${folder}" AND NOT folder MATCHES "^\\." AND NOT folder IN_LIST harnesses
     AND NOT EXISTS "${ROOT}/${folder}/CMakeCache.txt")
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
    layer_of("${relative}" layer)
    if(layer STREQUAL "")
      list(APPEND violations "${relative}: in a folder the layers do not name (give it its place in tests/layers/CheckLayers.cmake)")
      continue()
    endif()
    is_entry("${relative}" entry)
    set(allowed ${may_include_${layer}} ${layer} shared)
    if(entry)
      list(APPEND allowed ${entry_may_include})
    endif()
    string(REGEX MATCH "^platform" in_platform "${layer}")

    file(STRINGS "${ROOT}/${relative}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      if(NOT entry AND NOT in_platform AND line MATCHES "${qt_header}")
        list(APPEND violations "${relative}: ${line}  (a Qt header outside platform/ and the program entries)")
        continue()
      endif()
      if(NOT line MATCHES "${include_line}")
        continue()
      endif()
      # The compiler finds a quoted name beside the including file before any root it is given,
      # so a name that climbs out of its folder would reach past the roots: every name of ours
      # is spelled from the source root.
      set(bracket "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(name MATCHES "(^|/)\\.\\.?/")
        list(APPEND violations "${relative}: ${line}  (an include names its file from the source root, not from beside the including file)")
        continue()
      endif()
      included_file("${relative}" "${bracket}" "${name}" target)
      if(target STREQUAL "")
        continue()
      endif()
      layer_of("${target}" target_layer)
      # A name in none of our folders is a system or generated header.
      if(target_layer STREQUAL "" OR target_layer IN_LIST allowed)
        continue()
      endif()
      if(target_layer STREQUAL "harness")
        list(APPEND violations "${relative}: ${line}  (the program includes nothing of the harnesses)")
      elseif(target_layer STREQUAL "platform/qt")
        list(APPEND violations "${relative}: ${line}  (platform/qt/ is for platform/ itself and the program entries)")
      else()
        set(listed "${may_include_${layer}}")
        list(REMOVE_ITEM listed platform/win appinfo/core)
        list(TRANSFORM listed APPEND "/")
        list(JOIN listed ", " listed)
        if(listed STREQUAL "")
          set(rule "${layer}/ includes none of our folders")
        else()
          set(rule "${layer}/ may include ${listed} only")
        endif()
        list(APPEND violations "${relative}: ${line}  (${rule}, not ${target_layer}/)")
      endif()
    endforeach()

    if(NOT entry AND NOT in_platform)
      code_of("${relative}" code)
      string(REGEX MATCHALL "${qt_name}" names "${code}")
      if(names)
        list(TRANSFORM names REPLACE "^[^A-Za-z_]" "")
        list(TRANSFORM names REPLACE "[ \t]*\\($" "")
        list(REMOVE_DUPLICATES names)
        list(JOIN names ", " names)
        list(APPEND violations "${relative}: uses Qt's ${names}  (Qt stays in platform/ and the program entries)")
      endif()
    endif()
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
