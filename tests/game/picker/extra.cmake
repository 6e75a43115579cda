# The desktop picker runs through the desktop host's file chooser.
target_link_libraries(${target} PRIVATE host_desktop)
