# tessal_expose(TARGET ENTRY...)
# Lets the users of TARGET include the given parts of the source tree and
# nothing else. Each ENTRY (a folder or a header, relative to the source
# root) appears under its own path in an include root of TARGET's in the
# build tree, so "options/ConversionOptions.h" resolves only for targets that
# link tessal_options.
function(tessal_expose target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(entry ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${entry})
      message(FATAL_ERROR "tessal_expose(${target}): ${entry} does not exist")
    endif()
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# tessal_expose_headers(TARGET FOLDER)
# The headers directly in FOLDER (not its subfolders, which belong to other
# targets), each exposed on its own.
function(tessal_expose_headers target folder)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  tessal_expose(${target} ${headers})
endfunction()
