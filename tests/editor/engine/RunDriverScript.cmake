# Runs the engine driver on a script and checks both its exit status and
# that its output holds the expected lines (ctest's PASS_REGULAR_EXPRESSION
# alone would pass a driver that failed).
#   cmake -DDRIVER=program -DSCRIPT=file.qps -DEXPECTED=file.expected -P RunDriverScript.cmake
execute_process(COMMAND ${DRIVER} ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the driver ended with ${status}\n${output}${errors}")
endif()
file(READ ${EXPECTED} expected)
string(FIND "${output}" "${expected}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks\n${expected}\nit was\n${output}")
endif()
