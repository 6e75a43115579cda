# The client's tests talk to the loopback test back end through the shared back-end fixture.
target_link_libraries(${target} PRIVATE game_test_support testbackend)

# The list workers and the refresh queue are run under ThreadSanitizer in a build with
# PENNIVO_TSAN=ON; the label "tsan" picks these tests there (ctest -L tsan). This script runs
# after the area's own label script and replaces its labels with the same ones plus "tsan".
# Under ThreadSanitizer the loopback back end's own library (not built with it) is left out of
# the reports (tests/tsan-suppressions.txt).
set(client_tsan_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_tsan_labels.cmake")
set(client_tsan_environment "")
if(PENNIVO_TSAN)
  set(client_tsan_environment " ENVIRONMENT \"TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan-suppressions.txt\"")
endif()
file(WRITE "${client_tsan_script}"
     "if(${target}_TESTS)\n"
     "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"game;${area};tsan\"${client_tsan_environment})\n"
     "endif()\n")
cmake_language(EVAL CODE
  "cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES [[${client_tsan_script}]])")
