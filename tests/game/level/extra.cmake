# The level player shared with the level solver (tools/solver): the stored solutions replay
# through the same touches the solver found them with; the solver's own tests use its search.
target_link_libraries(${target} PRIVATE level_play level_solver)

# The solver itself, on the first Math level: a coarse grid still finds its one-shot win.
add_test(NAME LevelSolver.FindsTheTeachingLevelsOneShotWin
         COMMAND pennivo_solver Math:0 --max-shots 1 --step 8 --jobs 2 --quiet)
set_tests_properties(LevelSolver.FindsTheTeachingLevelsOneShotWin PROPERTIES
                     LABELS "game;level" PASS_REGULAR_EXPRESSION "best 1 .*single-shot winnable: yes")
# The pause picture test draws through GL.
include("${CMAKE_SOURCE_DIR}/tests/MesaLeakCheck.cmake")
