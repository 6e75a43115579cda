target_link_libraries(${target} PRIVATE game_test_support testbackend)
