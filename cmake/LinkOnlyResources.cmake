# Qt's resources of a static library are an object library that hands Qt's include path to every
# target linking the library: a window written against the component face alone would see Qt
# through it. orlimo_link_only_resources(<resource targets>...) keeps Qt in their link only; the
# generated sources include no Qt header.
function(orlimo_link_only_resources)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "$<LINK_ONLY:Qt6::Core>")
  endforeach()
endfunction()
