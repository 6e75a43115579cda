# The selection screens' tests start a loopback back end for the client's session.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
