# The score layer's tests post results to the loopback test back end.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
