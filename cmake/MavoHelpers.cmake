# mavo_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One GoogleTest executable, registered with ctest test by test, with Qt on
# its offscreen platform.
function(mavo_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(MAVO_SANITIZE)
        target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/lsan_suppressions.cpp)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${T_NAME} PRIVATE
        MAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 600)
    endif()
    set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# mavo_add_fuzzer(NAME name SOURCES ... LIBS ... [SECONDS n])
# A libFuzzer target, run by ctest for a short bounded time (clang builds only).
function(mavo_add_fuzzer)
    cmake_parse_arguments(F "" "NAME;SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT MAVO_FUZZ)
        return()
    endif()
    if(NOT F_SECONDS)
        set(F_SECONDS 10)
    endif()
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${F_NAME}
             COMMAND ${F_NAME} -max_total_time=${F_SECONDS} -rss_limit_mb=2048 ${corpus})
    set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Subdirs.cmake)

# mavo_expose_headers(target folder [HEADERS name ...])
# Gives `target` and whatever links it the headers of one source folder, and
# nothing else of the source tree: the target's include directory is a
# folder of the build tree, include/<target>/<folder>/, holding links to the
# headers (all *.h and *.hpp of the folder, or the HEADERS named). A target
# that does not link `target` cannot include "<folder>/...".
#
# With HEADERS, the names are the target's face and the folder's other
# headers stay private: the target's own sources find every header of the
# folder (include/<target>.private/<folder>/), and so do the tests of its
# insides, through the interface target `<target>_private`; nothing else
# does.
function(mavo_expose_headers target folder)
    cmake_parse_arguments(E "" "" "HEADERS" ${ARGN})
    set(source ${PROJECT_SOURCE_DIR}/${folder})
    file(GLOB all RELATIVE ${source} CONFIGURE_DEPENDS ${source}/*.h ${source}/*.hpp)
    set(public ${E_HEADERS})
    if(NOT public)
        set(public ${all})
    endif()
    _mavo_link_headers(${source} ${CMAKE_BINARY_DIR}/include/${target} ${folder} ${public})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${CMAKE_BINARY_DIR}/include/${target})
        return()
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include/${target})
    if(E_HEADERS)
        set(inside ${CMAKE_BINARY_DIR}/include/${target}.private)
        _mavo_link_headers(${source} ${inside} ${folder} ${all})
        target_include_directories(${target} PRIVATE ${inside})
        add_library(${target}_private INTERFACE)
        target_include_directories(${target}_private INTERFACE ${inside})
        target_link_libraries(${target}_private INTERFACE ${target})
    endif()
endfunction()

# Links the headers `names` of `source` into <root>/<folder>/, afresh.
function(_mavo_link_headers source root folder)
    set(dest ${root}/${folder})
    file(REMOVE_RECURSE ${dest})
    file(MAKE_DIRECTORY ${dest})
    foreach(h ${ARGN})
        if(NOT EXISTS ${source}/${h})
            message(FATAL_ERROR "mavo_expose_headers: ${folder}/${h} does not exist")
        endif()
        file(CREATE_LINK ${source}/${h} ${dest}/${h} SYMBOLIC)
    endforeach()
endfunction()

# mavo_add_include_probe(NAME name LIBS ... HEADER path [ALLOWED])
# A ctest that compiles one line, #include "<path>", with what `LIBS` give a
# target that links them. Without ALLOWED it passes only when the compiler
# cannot find the header; with ALLOWED only when the line compiles.
function(mavo_add_include_probe)
    cmake_parse_arguments(P "ALLOWED" "NAME;HEADER" "LIBS" ${ARGN})
    set(src ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${P_HEADER}\"\n")
    add_library(${P_NAME} OBJECT EXCLUDE_FROM_ALL ${src})
    target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
    add_test(NAME ${P_NAME}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${P_NAME})
    # Builds in the one build tree take turns.
    set_tests_properties(${P_NAME} PROPERTIES RESOURCE_LOCK mavo_build_tree LABELS layering
                                              TIMEOUT 300)
    if(NOT P_ALLOWED)
        string(REPLACE "." "\\." header_re "${P_HEADER}")
        set_tests_properties(${P_NAME} PROPERTIES PASS_REGULAR_EXPRESSION
                             "${header_re}'?:? ?(No such file|file not found)")
    endif()
endfunction()
