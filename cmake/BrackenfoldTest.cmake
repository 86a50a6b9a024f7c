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
