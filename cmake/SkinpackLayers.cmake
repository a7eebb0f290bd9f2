# The source folders are layers: src/platform, src/base, src/data and
# src/archiver, src/builder, src/app, src/frontends, each seeing only those
# below it. A layer's headers are reachable only through its own include root
# (build/layers/<folder>/<folder> links to src/<folder>), which a target gets
# from the layers it links: an include that points up a layer does not build.

# skinpack_layer(target folder [links...]): a static library for src/<folder>
# built from `sources` in the caller's scope, exposing the folder's headers.
function(skinpack_layer_root folder out)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# Gives `target` the headers of src/<folder> (and whoever links it, when PUBLIC).
function(skinpack_layer_headers target scope folder)
  skinpack_layer_root(${folder} root)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The GBK rules (src/base/gbk.h) and the wildcard matchers built on them
# (src/base/wildcards.h) sit below the seam: headers of their own include
# root, so the seam sees them and nothing else of base.
function(skinpack_gbk_target)
  set(root ${CMAKE_BINARY_DIR}/layers/gbk)
  file(MAKE_DIRECTORY ${root}/base)
  foreach(header gbk.h wildcards.h)
    if(NOT EXISTS ${root}/base/${header})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/base/${header} ${root}/base/${header} SYMBOLIC)
    endif()
  endforeach()
  add_library(skinpack_gbk INTERFACE)
  target_include_directories(skinpack_gbk INTERFACE ${root})
endfunction()
