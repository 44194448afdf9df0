# The layers, held by the compiler: no target includes from the source tree's root. Each folder's
# headers reach the compiler through a root of their own in the build tree, which holds links to
# that folder's headers and to nothing else, and a target is given the roots of its own folder
# and of the libraries it links. An include of a folder that a target does not link then finds no
# file, however the include is spelled (by a macro, across a continued line, with <> or "").
# What a quoted include finds beside the including file is the compiler's own rule and no root's:
# tests/layers/CheckLayers.cmake refuses an include that climbs out of its folder.

# orlimo_header_root(<target> <PUBLIC|PRIVATE|INTERFACE> <root name> <globs relative to the source
# root>...): the headers the globs match, at their paths from the source root, in the root
# <root name>, which the target then includes from.
function(orlimo_header_root target scope name)
  set(root ${CMAKE_BINARY_DIR}/header-roots/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(pattern IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${header})
      get_filename_component(folder ${root}/${relative} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${header} ${root}/${relative} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
