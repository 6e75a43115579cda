# The leaderboard's and the awards' tests: the leaderboard is fetched from the loopback test back end.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
