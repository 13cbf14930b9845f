# tw_add_help_library(target SOURCE.htx NAME.HLP [DIR folder])
# Compiles a help library's markup (format: os2/include/os2/internal/HelpLibrary.h) at
# build time into bin/NAME.HLP (or folder/NAME.HLP), built together with the target.
function(tw_add_help_library target source name)
    cmake_parse_arguments(HLP "" "DIR" "" ${ARGN})
    if(NOT HLP_DIR)
        set(HLP_DIR ${CMAKE_BINARY_DIR}/bin)
    endif()
    get_filename_component(input ${source} ABSOLUTE)
    set(output ${HLP_DIR}/${name})
    add_custom_command(
        OUTPUT ${output}
        COMMAND twhc ${input} ${output}
        DEPENDS twhc ${input}
        COMMENT "Compiling help library ${name}"
        VERBATIM)
    add_custom_target(${target}_help_${name} DEPENDS ${output})
    add_dependencies(${target} ${target}_help_${name})
endfunction()
