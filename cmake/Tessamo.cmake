# Helpers shared by every folder's CMakeLists.txt.

# tessamo_test(NAME <name> SOURCES <files...> LIBS <targets...> [QT])
# One GoogleTest executable, run by CTest with its own temporary HOME and XDG folders (the
# shared test main makes them). QT marks tests that need the offscreen Qt platform.
function(tessamo_test)
    cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tessamo_testmain GTest::gtest GTest::gmock)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSAMO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tessamo_bench(NAME <name> SOURCES <files...> LIBS <targets...>)
function(tessamo_bench)
    cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${B_NAME} ${B_SOURCES})
    target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} tessamo_benchmain benchmark::benchmark)
    set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    set_property(GLOBAL APPEND PROPERTY TESSAMO_BENCHMARKS ${B_NAME})
endfunction()

# tessamo_fuzz(NAME <name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target; built only in the fuzz build (clang, -fsanitize=fuzzer).
function(tessamo_fuzz)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} tessamo_fuzzsupport -fsanitize=fuzzer)
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY TESSAMO_FUZZERS ${F_NAME})
endfunction()
