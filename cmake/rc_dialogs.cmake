# Embeds resource scripts as C++ raw string literals, one per file and in the order given, so that
# the simulated platform reads the very dialog templates that windres compiles.
function(nvx_embed_dialog_scripts out)
  set(rows "// Generated from the resource scripts below; do not edit.\n")
  foreach(script IN LISTS ARGN)
    file(READ ${script} text)
    string(APPEND rows "// ${script}\nR\"nvxrc(${text})nvxrc\",\n")
  endforeach()
  file(WRITE ${out}.new "${rows}")
  configure_file(${out}.new ${out} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
endfunction()
