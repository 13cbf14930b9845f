# tw_add_resources(target description.rc [MODULE name])
# Compiles a module's resource description (format: os2/gpi/rc/ResourceCompiler.cpp)
# into a C++ source linked into the target, which registers the resources
# under the module's name when the module is loaded: the target's name in
# capitals for a library (or MODULE), the executable's own resources
# (module handle NULLHANDLE) for a program.
function(tw_add_resources target description)
    cmake_parse_arguments(R "" "MODULE" "" ${ARGN})
    get_target_property(type ${target} TYPE)
    if(R_MODULE)
        set(module --module ${R_MODULE})
    elseif(type STREQUAL "EXECUTABLE")
        set(module --executable)
    else()
        string(TOUPPER ${target} name)
        set(module --module ${name})
    endif()
    get_filename_component(input ${description} ABSOLUTE)
    get_filename_component(base ${description} NAME_WE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${base}_resources.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND twrc ${module} --output ${output} --depfile ${output}.d ${input}
        DEPENDS twrc ${input}
        DEPFILE ${output}.d
        COMMENT "Compiling resources ${description} of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
