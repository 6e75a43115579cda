# pennivo_include_root(TARGET PUBLIC_PATH SOURCE): gives TARGET an include root of its own that
# holds only SOURCE, under the name PUBLIC_PATH (for example "engine/scene" or "store"). The
# root is a folder of the build tree with one link in it, so `#include "PUBLIC_PATH/X.h"` finds
# SOURCE/X.h for TARGET and for what links TARGET, and for nothing else: an include of a library
# a target does not link fails to compile.
function(pennivo_include_root target public_path source)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${public_path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${source}" "${root}/${public_path}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
