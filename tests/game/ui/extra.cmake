# The blur picture tests draw through GL.
include("${CMAKE_SOURCE_DIR}/tests/MesaLeakCheck.cmake")
