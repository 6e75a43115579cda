# The level player shared with the level solver (tools/solver): the stored solutions replay
# through the same touches the solver found them with.
target_link_libraries(${target} PRIVATE level_play)
