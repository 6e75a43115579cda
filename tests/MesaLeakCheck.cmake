# Mesa's EGL and llvmpipe leave a few blocks allocated at exit (a plain EGL program shows it
# too, and the driver is unloaded by then, so no suppression can name it). LeakSanitizer would
# report them against every test that draws through GL: in sanitizer builds the tests of
# `target` run with leak detection off. Address and undefined-behaviour checks stay on.
# Include it from the extra.cmake of a test area whose tests draw through GL.
if(PENNIVO_SANITIZE)
  set(mesa_env_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_mesa_env.cmake")
  file(WRITE "${mesa_env_script}"
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=0\")\n"
       "endif()\n")
  # Runs after the discovered tests are known (their include file is added after this one). The
  # path is put into the deferred call now: a deferred call reads its variables when it runs,
  # and by then `target` names the folder's last test program.
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES \"${mesa_env_script}\")")
endif()
