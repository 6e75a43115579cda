# pennivo_optional_package(TARGET PREFIX MODULES m... LINK <scope> DEFINE <scope> <macro>
#                          [MISSING <message>]): looks for the pkg-config modules; when they are
# there, TARGET links them (at the LINK scope) and defines <macro>=1 (at the DEFINE scope), so
# its code can leave out what needs them; when they are not, the configure run says MISSING.
function(pennivo_optional_package target prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "LINK;MISSING" "MODULES;DEFINE")
  list(LENGTH arg_DEFINE define_count)
  if(NOT arg_MODULES OR NOT arg_LINK OR NOT define_count EQUAL 2)
    message(FATAL_ERROR "pennivo_optional_package(${target}): give MODULES, LINK <scope> and DEFINE <scope> <macro>")
  endif()
  list(GET arg_DEFINE 0 define_scope)
  list(GET arg_DEFINE 1 define_macro)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${arg_MODULES})
  if(${prefix}_FOUND)
    target_link_libraries(${target} ${arg_LINK} PkgConfig::${prefix})
    target_compile_definitions(${target} ${define_scope} ${define_macro}=1)
  elseif(arg_MISSING)
    message(STATUS "${arg_MISSING}")
  endif()
endfunction()
