# The desktop host runs headless for 120 frames and exits 0; bad flags exit non-zero.
if(TARGET pennivo)
  set(PENNIVO_TEST_WRITABLE "${CMAKE_CURRENT_BINARY_DIR}/pennivo-writable")
  add_test(NAME pennivo.headless_120_frames
           COMMAND $<TARGET_FILE:pennivo> --headless --frames 120 --writable "${PENNIVO_TEST_WRITABLE}")
  add_test(NAME pennivo.rejects_bad_flags
           COMMAND $<TARGET_FILE:pennivo> --headless --frames many --writable "${PENNIVO_TEST_WRITABLE}")
  set_tests_properties(pennivo.rejects_bad_flags PROPERTIES WILL_FAIL TRUE)
  # A label whose font is missing falls back to the default font the host names.
  add_test(NAME pennivo.names_the_default_font
           COMMAND $<TARGET_FILE:pennivo> --headless --frames 1 --writable "${PENNIVO_TEST_WRITABLE}")
  set_tests_properties(pennivo.names_the_default_font PROPERTIES
                       PASS_REGULAR_EXPRESSION "host: default font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
  set_tests_properties(pennivo.headless_120_frames pennivo.rejects_bad_flags pennivo.names_the_default_font
                       PROPERTIES LABELS "engine;core;host")
endif()
