# base: reference counting, values, geometry, log, clock, randomness, the scheduler.
engine_module(base)
target_link_libraries(engine_base PUBLIC Threads::Threads)
