include(GoogleTest)
find_package(GTest REQUIRED)

# bf_add_gtest(<name> SOURCES ... LIBS ...): one GoogleTest program, each case its own CTest test.
function(bf_add_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} bf_testcommon GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "LANG=C.UTF-8;QT_QPA_PLATFORM=offscreen"
                   LABELS unit)
endfunction()

# bf_add_links_test(<name> PROGRAM <target> LIBRARY <part> SOME|NONE): whether the program loads a
# library whose file name holds <part>, counting those its libraries load in turn.
function(bf_add_links_test name)
    cmake_parse_arguments(T "SOME;NONE" "PROGRAM;LIBRARY" "" ${ARGN})
    if(T_SOME EQUAL T_NONE)
        message(FATAL_ERROR "bf_add_links_test(${name}): say SOME or NONE")
    endif()
    if(T_SOME)
        set(want some)
    else()
        set(want none)
    endif()
    add_test(NAME ${name}
        COMMAND sh ${PROJECT_SOURCE_DIR}/tests/linked-libraries.sh $<TARGET_FILE:${T_PROGRAM}> ${T_LIBRARY} ${want})
    set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()
