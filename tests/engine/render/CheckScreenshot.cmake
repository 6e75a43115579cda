# Runs `pennivo --headless --frames 10 --screenshot SHOT` at WIDTH × HEIGHT and checks that
# SHOT is a PNG of that size.
file(REMOVE "${SHOT}")
execute_process(COMMAND "${PENNIVO}" --headless --frames 10 --width ${WIDTH} --height ${HEIGHT}
                        --screenshot "${SHOT}" --writable "${WRITABLE}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pennivo --screenshot exited with ${result}")
endif()
if(NOT EXISTS "${SHOT}")
  message(FATAL_ERROR "no screenshot was written to ${SHOT}")
endif()
# Signature (8 bytes), IHDR length and type (8 bytes), then width and height, big-endian.
file(READ "${SHOT}" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 8 width_hex)
string(SUBSTRING "${header}" 40 8 height_hex)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${SHOT} is not a PNG (${signature})")
endif()
math(EXPR width "0x${width_hex}")
math(EXPR height "0x${height_hex}")
if(NOT width EQUAL ${WIDTH} OR NOT height EQUAL ${HEIGHT})
  message(FATAL_ERROR "${SHOT} is ${width} x ${height}, not ${WIDTH} x ${HEIGHT}")
endif()
