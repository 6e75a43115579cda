# The picture sprite downloads from the loopback test back end.
target_link_libraries(${target} PRIVATE testbackend)
