# Compiles a fragment shader as GLSL ES 1.00 with glslangValidator.
# -DVALIDATOR=<glslangValidator> -DSHADER=<file.fsh> -DWORK=<scratch .frag file>
file(READ "${SHADER}" source)
file(WRITE "${WORK}" "#version 100\n${source}")
execute_process(COMMAND "${VALIDATOR}" "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "blur shader does not compile:\n${out}${err}")
endif()
