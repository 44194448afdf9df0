# Checks that the libraries which must stay free of Qt are: nothing in what they bring into a
# link is Qt (the closure LinkClosure.cmake wrote at configure time), and no object in their
# archive defines or needs a Qt symbol (nm). The second catches what no include line shows: a Qt
# type used through a header that brings Qt in on the way.
#   cmake -DLIBRARIES=<name>,<name> -D<name>_LINKS=<closure file> -D<name>_ARCHIVE=<archive>
#         -DNM=<nm> -P CheckQtFree.cmake
# Exits with an error that names every library, chain, object and symbol at fault.
cmake_minimum_required(VERSION 3.25)

if(NOT LIBRARIES OR NOT NM)
  message(FATAL_ERROR "CheckQtFree: give -DLIBRARIES=<name>,<name> and -DNM=<nm>")
endif()
string(REPLACE "," ";" libraries "${LIBRARIES}")

# Qt in a link: an imported target (Qt6::Core, Qt::Gui), or the library file itself.
set(qt_link "(^|[ /])(Qt[0-9]*::[A-Za-z]|-lQt[0-9]*[A-Z]|lib(Qt[0-9]*[A-Z][A-Za-z]*)[.])")
# Qt in a demangled symbol: a Qt class or namespace (QString::number, Qt::CaseInsensitive, a
# QByteArray parameter), Qt's C-level helpers (qt_assert) or global functions (qHash, qFatal).
set(qt_symbol "(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9_]*|Qt[A-Za-z0-9_]*::|qt_[A-Za-z0-9_]+|q[A-Z][A-Za-z0-9_]*\\()")

set(violations "")
foreach(library IN LISTS libraries)
  set(links_file "${${library}_LINKS}")
  set(archive "${${library}_ARCHIVE}")
  if(NOT EXISTS "${links_file}")
    list(APPEND violations "${library}: no link closure at '${links_file}' (configure again)")
  else()
    file(STRINGS "${links_file}" chains)
    foreach(chain IN LISTS chains)
      # Only where Qt first comes in: what Qt itself links follows from it.
      string(REGEX REPLACE "^.* -> " "" last "${chain}")
      string(REGEX REPLACE " -> [^>]*$" "" before "${chain}")
      if(last MATCHES "${qt_link}" AND NOT before MATCHES "${qt_link}")
        list(APPEND violations "${library} links Qt: ${chain}")
      endif()
    endforeach()
  endif()

  if(NOT EXISTS "${archive}")
    list(APPEND violations "${library}: no archive at '${archive}' (build it first)")
    continue()
  endif()
  execute_process(COMMAND "${NM}" -A -C "${archive}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    list(APPEND violations "${library}: nm failed on ${archive}: ${errors}")
    continue()
  endif()
  # A list element may not end in a backslash or hold a bracket unbalanced; neither matters to
  # the names looked for.
  string(REPLACE ";" "," symbols "${symbols}")
  string(REPLACE "[" "(" symbols "${symbols}")
  string(REPLACE "]" ")" symbols "${symbols}")
  string(REPLACE "\\" "/" symbols "${symbols}")
  string(REPLACE "\n" ";" lines "${symbols}")
  set(count 0)
  set(members "")
  foreach(line IN LISTS lines)
    # archive:member:   address type name (an undefined symbol has no address)
    if(NOT line MATCHES "^[^:]*:([^:]+):[ 0-9a-fA-F]* ([A-Za-z?]) (.*)$")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    set(member "${CMAKE_MATCH_1}")
    set(type "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    if(name MATCHES "${qt_symbol}")
      string(MAKE_C_IDENTIFIER "${member}" key)
      if(NOT member IN_LIST members)
        list(APPEND members "${member}")
        set(needs_${key} "")
        set(defines_${key} "")
      endif()
      if(type STREQUAL "U")
        list(APPEND needs_${key} "${name}")
      else()
        list(APPEND defines_${key} "${name}")
      endif()
    endif()
  endforeach()
  # What an object needs of Qt is the use itself; what it defines is Qt's inline code compiled
  # into it, named by its first symbol.
  foreach(member IN LISTS members)
    string(MAKE_C_IDENTIFIER "${member}" key)
    foreach(name IN LISTS needs_${key})
      list(APPEND violations "${library}: ${member} needs Qt's ${name}")
    endforeach()
    list(LENGTH defines_${key} defined)
    if(defined GREATER 0)
      list(GET defines_${key} 0 first)
      list(APPEND violations "${library}: ${member} defines ${defined} Qt symbols, ${first} first")
    endif()
  endforeach()
  if(count EQUAL 0)
    list(APPEND violations "${library}: nm read no symbol from ${archive}")
  endif()
  message(STATUS "${library}: ${count} symbols read")
endforeach()

if(violations)
  list(REMOVE_DUPLICATES violations)
  list(JOIN violations "\n  " listed)
  message(FATAL_ERROR "Qt reaches a library that must be free of it:\n  ${listed}")
endif()
message(STATUS "No Qt in ${LIBRARIES}.")
