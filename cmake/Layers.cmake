# sroko_layer(target folder [PUBLIC deps...] [PRIVATE deps...] [SOURCES extra...])
#
# Makes the static library of one layer from the sources of its folder (not of its subfolders:
# report/ui is a layer of its own above report). The layer's headers are reached as
# "folder/name.h" through an include root that holds links to exactly that folder's headers,
# so a layer sees the headers of exactly the layers it links.
function(sroko_layer target folder)
  cmake_parse_arguments(LAYER "" "" "PUBLIC;PRIVATE;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX ".*/app/main\\.cpp$")
  add_library(${target} STATIC ${sources} ${LAYER_SOURCES})

  string(REPLACE "/" "_" root_name ${folder})
  set(root ${CMAKE_BINARY_DIR}/layers/${root_name})
  set(link_dir ${root}/${folder})
  # Older build trees linked the whole folder, subfolders included; only the link goes.
  if(IS_SYMLINK ${link_dir})
    file(REMOVE ${link_dir})
    if(IS_SYMLINK ${link_dir})
      message(FATAL_ERROR "cannot remove the old include link ${link_dir}")
    endif()
  endif()
  file(GLOB stale_links ${link_dir}/*.h)
  if(stale_links)
    file(REMOVE ${stale_links})
  endif()
  file(MAKE_DIRECTORY ${link_dir})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${link_dir}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${LAYER_PUBLIC} PRIVATE ${LAYER_PRIVATE})
endfunction()
