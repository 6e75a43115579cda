# The log-in screen's tests log in against the loopback test back end.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
