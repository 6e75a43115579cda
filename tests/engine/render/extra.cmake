set(PENNIVO_MESA_ASAN_OPTIONS "")
if(PENNIVO_SANITIZE)
  set(PENNIVO_MESA_ASAN_OPTIONS "ASAN_OPTIONS=detect_leaks=0")
endif()
include("${CMAKE_SOURCE_DIR}/tests/MesaLeakCheck.cmake")

# The desktop host's drawing: a headless screenshot through EGL (a PNG of the frame size),
# the flags that go with it, and, where xvfb-run is installed, a windowed run on a virtual
# X display. All carry the label "render".
if(TARGET pennivo)
  set(PENNIVO_RENDER_WRITABLE "${CMAKE_CURRENT_BINARY_DIR}/pennivo-render-writable")
  add_test(NAME pennivo.headless_screenshot
           COMMAND ${CMAKE_COMMAND} -DPENNIVO=$<TARGET_FILE:pennivo> -DWRITABLE=${PENNIVO_RENDER_WRITABLE}
                   -DSHOT=${CMAKE_CURRENT_BINARY_DIR}/pennivo-screenshot.png -DWIDTH=360 -DHEIGHT=480
                   -P ${CMAKE_CURRENT_LIST_DIR}/CheckScreenshot.cmake)
  add_test(NAME pennivo.screenshot_needs_frames
           COMMAND $<TARGET_FILE:pennivo> --screenshot ${CMAKE_CURRENT_BINARY_DIR}/never.png
                   --writable ${PENNIVO_RENDER_WRITABLE})
  add_test(NAME pennivo.rejects_bad_api_url
           COMMAND $<TARGET_FILE:pennivo> --headless --frames 1 --api-url "file:///etc/passwd"
                   --writable ${PENNIVO_RENDER_WRITABLE})
  set_tests_properties(pennivo.screenshot_needs_frames pennivo.rejects_bad_api_url PROPERTIES WILL_FAIL TRUE)
  set(pennivo_render_tests pennivo.headless_screenshot pennivo.screenshot_needs_frames pennivo.rejects_bad_api_url)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME pennivo.window_on_virtual_display
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x1024x24" $<TARGET_FILE:pennivo> --frames 60
                     --window-scale 0.5 --writable ${PENNIVO_RENDER_WRITABLE})
    # The window must really open: a fall-back to headless fails the test.
    set_tests_properties(pennivo.window_on_virtual_display PROPERTIES
                         FAIL_REGULAR_EXPRESSION "no window can be opened;running headless"
                         ENVIRONMENT "SDL_AUDIODRIVER=dummy;${PENNIVO_MESA_ASAN_OPTIONS}"
                         RESOURCE_LOCK virtual_display)
    list(APPEND pennivo_render_tests pennivo.window_on_virtual_display)
  endif()
  set_tests_properties(${pennivo_render_tests} PROPERTIES LABELS "engine;render;host")
  if(PENNIVO_SANITIZE)
    set_tests_properties(pennivo.headless_screenshot PROPERTIES ENVIRONMENT "${PENNIVO_MESA_ASAN_OPTIONS}")
  endif()
endif()

# The window's input tests: the host's SDL window, run for real under xvfb-run (a second
# ctest entry; in the plain run they skip without a display).
target_link_libraries(${target} PRIVATE host_window)
get_target_property(window_definitions host_window INTERFACE_COMPILE_DEFINITIONS)
if(window_definitions MATCHES "PENNIVO_HAVE_SDL2")
  target_compile_definitions(${target} PRIVATE PENNIVO_WINDOW_TESTS=1)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME engine.render.window_input_on_virtual_display
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x1024x24" $<TARGET_FILE:${target}>
                     --gtest_filter=SdlWindowTest.*)
    set_tests_properties(engine.render.window_input_on_virtual_display PROPERTIES
                         LABELS "engine;render;host" FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                         ENVIRONMENT "${PENNIVO_MESA_ASAN_OPTIONS}"
                         # xvfb-run -a picks its display number racily: one virtual display at a time.
                         RESOURCE_LOCK virtual_display)
  endif()
endif()
