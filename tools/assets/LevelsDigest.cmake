# Integrity digest of the shipped level file.
#
# The world selection lists worlds only when SHA-1(bytes of LevelsConfig.json
# followed by a 63-character text) equals a digest built into the game. This
# file computes that digest from the level file in the tree and writes it,
# with the text, into a generated header, so that editing a level can never
# leave the two apart.
#
# Use from a CMakeLists.txt:
#   include(${CMAKE_SOURCE_DIR}/tools/assets/LevelsDigest.cmake)
#   pennivo_levels_digest(pennivo_levels_digest)   # an INTERFACE target
#   target_link_libraries(game PRIVATE pennivo_levels_digest)
# and in code:
#   #include "LevelsConfigDigest.h"   // pennivo::kLevelsConfigSalt, pennivo::kLevelsConfigDigest
#
# The header is written at configure time and rewritten at build time
# whenever the level file changes. The text is not a secret: it only makes
# the digest specific to this game; change it with -DPENNIVO_LEVELS_SALT=...
# (exactly 63 printable characters, no quote or backslash).
#
# Script mode (used by the build step):
#   cmake -DLEVELS_FILE=<json> -DSALT=<text> -DOUT=<header> -P LevelsDigest.cmake

function(_pennivo_write_levels_digest levels_file salt out)
  string(LENGTH "${salt}" salt_length)
  if(NOT salt_length EQUAL 63)
    message(FATAL_ERROR "LevelsDigest: the salt must be 63 characters, got ${salt_length}")
  endif()
  if(salt MATCHES "[\"\\\\]" OR NOT salt MATCHES "^[ -~]+$")
    message(FATAL_ERROR "LevelsDigest: the salt must be printable ASCII without quotes or backslashes")
  endif()
  if(NOT EXISTS "${levels_file}")
    message(FATAL_ERROR "LevelsDigest: ${levels_file} not found")
  endif()
  # The level file is UTF-8 JSON: no NUL bytes, so a CMake string holds it exactly.
  file(READ "${levels_file}" levels_text)
  string(SHA1 digest "${levels_text}${salt}")
  set(text "// Generated from Resources/LevelsConfig.json by tools/assets/LevelsDigest.cmake. Do not edit.\n")
  string(APPEND text "#pragma once\n\nnamespace pennivo {\n\n")
  string(APPEND text "// Text appended to the level file's bytes before hashing (63 characters).\n")
  string(APPEND text "inline constexpr char kLevelsConfigSalt[] = \"${salt}\";\n\n")
  string(APPEND text "// SHA-1 of the shipped level file followed by kLevelsConfigSalt, 40 lower-case hex digits.\n")
  string(APPEND text "inline constexpr char kLevelsConfigDigest[] = \"${digest}\";\n\n")
  string(APPEND text "}  // namespace pennivo\n")
  # Rewrite only on change, so that dependants are not rebuilt needlessly.
  set(current "")
  if(EXISTS "${out}")
    file(READ "${out}" current)
  endif()
  if(NOT current STREQUAL text)
    file(WRITE "${out}" "${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  _pennivo_write_levels_digest("${LEVELS_FILE}" "${SALT}" "${OUT}")
  return()
endif()

set(PENNIVO_LEVELS_SALT "Pennivo level file integrity: LevelsConfig.json as shipped v1.0"
    CACHE STRING "63-character text appended to LevelsConfig.json before its SHA-1 integrity digest")

set(_pennivo_levels_digest_script "${CMAKE_CURRENT_LIST_FILE}")

# Defines the INTERFACE target `name` whose include directory holds LevelsConfigDigest.h.
function(pennivo_levels_digest name)
  # One rule writes the header; later calls under another name just forward to it.
  get_property(existing GLOBAL PROPERTY PENNIVO_LEVELS_DIGEST_TARGET)
  if(existing)
    if(NOT TARGET ${name})
      add_library(${name} INTERFACE)
      target_link_libraries(${name} INTERFACE ${existing})
    endif()
    return()
  endif()
  set_property(GLOBAL PROPERTY PENNIVO_LEVELS_DIGEST_TARGET ${name})
  if(DEFINED PENNIVO_RESOURCE_DIR)
    set(levels_file "${PENNIVO_RESOURCE_DIR}/LevelsConfig.json")
  else()
    set(levels_file "${CMAKE_SOURCE_DIR}/Resources/LevelsConfig.json")
  endif()
  set(dir "${CMAKE_BINARY_DIR}/generated/levels_digest")
  set(header "${dir}/LevelsConfigDigest.h")
  file(MAKE_DIRECTORY "${dir}")
  _pennivo_write_levels_digest("${levels_file}" "${PENNIVO_LEVELS_SALT}" "${header}")
  add_custom_command(
    OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" "-DLEVELS_FILE=${levels_file}" "-DSALT=${PENNIVO_LEVELS_SALT}"
            "-DOUT=${header}" -P "${_pennivo_levels_digest_script}"
    DEPENDS "${levels_file}" "${_pennivo_levels_digest_script}"
    COMMENT "Digest of LevelsConfig.json"
    VERBATIM)
  add_custom_target(${name}_header DEPENDS "${header}")
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE "${dir}")
  add_dependencies(${name} ${name}_header)
endfunction()
