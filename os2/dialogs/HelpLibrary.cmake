# tw_add_help_library(target SOURCE.htx NAME.HLP)
# Compiles a help library's markup (format: os2/include/os2/internal/HelpLibrary.h) at
# build time into bin/NAME.HLP, built together with the target.
function(tw_add_help_library target source name)
    get_filename_component(input ${source} ABSOLUTE)
    set(output ${CMAKE_BINARY_DIR}/bin/${name})
    add_custom_command(
        OUTPUT ${output}
        COMMAND twhc ${input} ${output}
        DEPENDS twhc ${input}
        COMMENT "Compiling help library ${name}"
        VERBATIM)
    add_custom_target(${target}_help_${name} DEPENDS ${output})
    add_dependencies(${target} ${target}_help_${name})
endfunction()
