# render/gl: the GL ES 2 backend, over libGLESv2 (Debian libgles-dev; libgl1-mesa-dri at run
# time), drawing into whatever GL context the host made current. Without it the engine still
# builds: the backend's `create` then gives null.
engine_module(render USES base io)
# Pictures: libpng and libjpeg decode and encode them.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(engine_render PUBLIC PNG::PNG JPEG::JPEG)
pennivo_optional_package(engine_render PENNIVO_GLES2 MODULES glesv2
  LINK PUBLIC DEFINE PUBLIC PENNIVO_HAVE_GLES2
  MISSING "GL ES 2 not found: the GL renderer is left out")
