# Helpers shared by every folder's CMakeLists.txt.

# tessamo_test(NAME <name> SOURCES <files...> LIBS <targets...> [QT])
# One GoogleTest executable, run by CTest with its own temporary HOME and XDG folders (the
# shared test main makes them). QT marks tests of Qt objects and widgets: their main creates a
# QApplication under the offscreen platform, and Q_OBJECT classes in the test sources are moc'ed
# (a test .cpp that declares one ends with #include "<File>.moc").
function(tessamo_test)
    cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    set(main tessamo_testmain)
    if(T_QT)
        set(main tessamo_testmain_qt)
        set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${main} GTest::gtest GTest::gmock)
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

# tessamo_library(NAME <target> [AUTOMOC] [INCLUDE_ROOT <dir>] [LIBS <targets...>]
#                  [EXCLUDE <files...>])
# A static library of every .cpp in the calling folder (not its subfolders). Its headers are
# reached as "<Folder>/<Header>.h" from INCLUDE_ROOT (default: the parent of the folder).
# AUTOMOC runs Qt's moc over the folder's Q_OBJECT classes (the toolkit, designs and application).
function(tessamo_library)
    cmake_parse_arguments(L "AUTOMOC" "NAME;INCLUDE_ROOT" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(excluded IN LISTS L_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    if(NOT L_INCLUDE_ROOT)
        get_filename_component(L_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    endif()
    if(sources)
        if(L_AUTOMOC)
            # moc finds the Q_OBJECT classes of the headers beside the sources.
            file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
            list(APPEND sources ${headers})
        endif()
        add_library(${L_NAME} STATIC ${sources})
        if(L_AUTOMOC)
            set_target_properties(${L_NAME} PROPERTIES AUTOMOC ON)
        endif()
        target_include_directories(${L_NAME} PUBLIC ${L_INCLUDE_ROOT})
        target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
    else()
        # A folder whose sources have not arrived yet: headers only.
        add_library(${L_NAME} INTERFACE)
        target_include_directories(${L_NAME} INTERFACE ${L_INCLUDE_ROOT})
        target_link_libraries(${L_NAME} INTERFACE ${L_LIBS})
    endif()
endfunction()

# tessamo_folder_test(NAME <name> LIBS <targets...> [QT])
# One test program of every *Test.cpp in the calling folder.
function(tessamo_folder_test)
    cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    if(NOT sources)
        return()
    endif()
    set(extra)
    if(T_TIMEOUT)
        set(extra TIMEOUT ${T_TIMEOUT})
    endif()
    if(T_QT)
        list(APPEND extra QT)
    endif()
    tessamo_test(NAME ${T_NAME} SOURCES ${sources} LIBS ${T_LIBS} ${extra})
endfunction()
