# The settings' tests send the account changes to a loopback back end.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
