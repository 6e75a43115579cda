# The shipped-levels search plays every level of the level file: it carries the label "slow"
# beside the area's labels and still runs in the normal suite. The area's label script is
# appended after this file is read, so this one is deferred to the end of the folder.
set(level_slow_labels_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_slow_labels.cmake")
file(WRITE "${level_slow_labels_script}"
     "foreach(t IN LISTS ${target}_TESTS)\n"
     "  if(t MATCHES \"ShippedLevelsTest\")\n"
     "    set_tests_properties(\"\${t}\" PROPERTIES LABELS \"game;level;slow\")\n"
     "  endif()\n"
     "endforeach()\n")
cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${level_slow_labels_script}")
