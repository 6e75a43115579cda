# The shop's tests buy through a loopback back end.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
