include(GoogleTest)
find_package(GTest REQUIRED)

# bf_add_gtest(<name> SOURCES ... LIBS ...): one GoogleTest program, each case its own CTest test.
function(bf_add_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} bf_testcommon GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        # One value a property: the discovered tests' property list is flattened, so a list of
        # two variables in ENVIRONMENT would lose the second and the label after it.
        PROPERTIES ENVIRONMENT "LANG=C.UTF-8"
                   ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen"
                   LABELS unit)
endfunction()

# bf_add_qttest(<name> SOURCES ... LIBS ... [DEPENDS ...] [ARGS ...] [ENVIRONMENT ...] [LABELS ...]
#               [TIMEOUT n] [SKIP_RETURN_CODE n] [LAUNCHER command ...] [ON_DISPLAY])
# One Qt Test program built from SOURCES and linked with LIBS and Qt Test, registered as one CTest
# test that runs it with ARGS, offscreen in a UTF-8 locale, ENVIRONMENT added; LABELS are "unit"
# unless given. DEPENDS are built before it (files it reads beside it). LAUNCHER is a command that
# runs the program; ON_DISPLAY runs it on the display that command provides instead of offscreen.
# With PROGRAM <target> instead of SOURCES and LIBS: one more run of a program already made.
function(bf_add_qttest name)
    cmake_parse_arguments(T "ON_DISPLAY" "PROGRAM;TIMEOUT;SKIP_RETURN_CODE"
        "SOURCES;LIBS;DEPENDS;ARGS;ENVIRONMENT;LABELS;LAUNCHER" ${ARGN})
    if(T_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "bf_add_qttest(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
    endif()
    if(T_PROGRAM)
        if(T_SOURCES OR T_LIBS)
            message(FATAL_ERROR "bf_add_qttest(${name}): PROGRAM runs a program made elsewhere, without SOURCES or LIBS")
        endif()
        set(program ${T_PROGRAM})
    else()
        find_package(Qt6 6.2 REQUIRED COMPONENTS Test)
        add_executable(${name} ${T_SOURCES})
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
        set(program ${name})
    endif()
    if(T_DEPENDS)
        add_dependencies(${program} ${T_DEPENDS})
    endif()

    add_test(NAME ${name} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${program}> ${T_ARGS})
    set(environment LANG=C.UTF-8)
    if(NOT T_ON_DISPLAY)
        list(APPEND environment QT_QPA_PLATFORM=offscreen)
    endif()
    list(APPEND environment ${T_ENVIRONMENT})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS "${T_LABELS}")
    if(T_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    endif()
    if(T_SKIP_RETURN_CODE)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${T_SKIP_RETURN_CODE})
    endif()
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
