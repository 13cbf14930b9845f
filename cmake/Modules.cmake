# Helpers shared by every module's CMakeLists.

# Adds every folder below `root` that holds a CMakeLists.txt. Test and bench
# folders are leaves: they never add folders of their own.
function(tw_add_leaf_dirs root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(list ${lists})
        get_filename_component(dir ${list} DIRECTORY)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
        string(REPLACE "/" "_" bin ${rel})
        add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${bin})
    endforeach()
endfunction()

# tw_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [SERIAL])
# One GoogleTest binary; every TEST becomes its own CTest test.
function(tw_add_test name)
    cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set(props TIMEOUT 300)
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    # Tests are listed when ctest starts, not right after linking: running a
    # program just linked during a parallel build can fail ("Text file busy").
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# tw_add_bench(name SOURCES a.cpp LIBS lib1)
function(tw_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

include(GoogleTest)

# tw_add_fuzz(name SOURCES target.cpp LIBS lib1 [CORPUS dir])
# A fuzz target defines LLVMFuzzerTestOneInput. It is always built as a
# GoogleTest replay (the seed corpus plus deterministic mutations of it), so
# the normal and sanitizer test runs exercise it; with TW_FUZZ=ON (clang) it
# is also built as a libFuzzer program bin/fuzz_<name>.
function(tw_add_fuzz name)
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(NOT F_CORPUS)
        set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
    endif()
    add_executable(fuzz_replay_${name} ${F_SOURCES})
    target_link_libraries(fuzz_replay_${name} PRIVATE ${F_LIBS} tw_fuzz_replay GTest::gtest Threads::Threads)
    target_compile_definitions(fuzz_replay_${name} PRIVATE TW_FUZZ_CORPUS="${F_CORPUS}")
    # Every replay has the same test: the prefix tells them apart in reports.
    gtest_discover_tests(fuzz_replay_${name} TEST_PREFIX "${name}/" DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 300
        ENVIRONMENT "TW_FUZZ_CORPUS=${F_CORPUS}")
    if(TW_FUZZ)
        add_executable(fuzz_${name} ${F_SOURCES})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} Threads::Threads)
        set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        add_dependencies(tw_fuzz_all fuzz_${name})
    endif()
endfunction()
