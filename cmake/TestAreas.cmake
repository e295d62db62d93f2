# Test areas. An area is a folder of tests/ named after what it tests:
#   tests/sdk/<folder of sdk/src>/     the SDK (tests/sdk/foundation: the sources
#                                      at the root of sdk/src)
#   tests/<top-level source folder>/   the Qt and application libraries
#                                      (tests/base for app/common/base,
#                                      tests/app/viewmodel for app/viewmodel)
# An area may hold sub-areas for a part that needs a program of its own (a
# process per case, its own memory peak, slow whole renders):
# tests/sdk/http/proxy, tests/base/platform, tests/app/viewmodel/convert.
# Helpers shared by more than one area live in tests/support/.
#
#   framory_test_area([QT] [PROCESS_PER_CASE] [LOOPBACK_ONLY]
#       [LINKS <library>...] [SOURCES <file>...] [DEFINITIONS <definition>...])
#
# Builds every *_test.cpp of the calling folder (and SOURCES) into one program
# named after the area path, "/" replaced by "_", plus "_tests"
# (tests/sdk/http/proxy -> sdk_http_proxy_tests), run as one ctest entry of
# that name labelled with the area path (ctest -L sdk/http/proxy). Sets
# FRAMORY_TEST_TARGET to the program's name in the caller's scope.
#   QT: a main() that makes a QApplication (headless) and the Qt base library.
#   PROCESS_PER_CASE: the area's cases still share process-wide state; each
#     runs in a process of its own, as ctest entries "<area>:<Suite>.<Case>".
#   LOOPBACK_ONLY: the cases that talk to the fake photo service
#     (support/fake_photo_service.h), or that send a transfer towards an
#     address beyond loopback (a redirect that must be refused), sit in
#     suites named *OnTheWire*; they run
#     in an entry of their own, "<program without _tests>_loopback", under
#     strace (support/peers/loopback_only.py), which fails on any connection
#     beyond loopback, and the area's plain entry runs the others.
# FRAMORY_TEST_SOURCE_DIR names the area's folder (fixtures, scripts).
#
#   framory_test_program(<target> <source>... [LINKS <library>...])
# A helper program of the area declared just before (a probe the tests start),
# built whenever the area's program is.
#
#   framory_split_test(<entry> <count>)
# Runs a long GoogleTest entry of the calling folder as <count> entries, so
# that `ctest -j` runs its parts side by side instead of waiting for one long
# entry at the end; call it after the entry's properties are set.
#
#   framory_busy_test(<entry>...)
# Marks entries that keep a core busy the whole time they run (renders and
# decoding under the sanitizers). ./test.sh runs ctest with two slots per
# core, so that two entries that mostly wait (for a peer, a display, a
# process they start) share a core; a busy entry takes a core's two slots
# (PROCESSORS 2). Never more, even for an entry that keeps several cores
# busy: ctest starts an entry only when its slots are free at once, so one
# that asks for a small machine's every slot waits until the end of the run.
# Call it before framory_split_test, which copies the mark to the shards.
#
#   framory_add_test_subareas()
# Adds every subfolder of the calling folder that has a CMakeLists.txt: the
# areas of tests/, the SDK's areas of tests/sdk/, an area's sub-areas.
#
#   framory_qml_tests([THEME <url>])
# The area's Qt Quick tests, <area>/qml/tst_*.qml, run by the shared Qt Quick
# Test main (tests/support/quick) offscreen with the software scene graph, as
# the ctest entry "<area>_qml" (label: the area path); THEME is the theme the
# views get as "themeContext".
include(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.cmake)

set(FRAMORY_TESTS_DIR ${PROJECT_SOURCE_DIR}/tests)

function(framory_test_area_path out)
    file(RELATIVE_PATH area ${FRAMORY_TESTS_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(${out} ${area} PARENT_SCOPE)
endfunction()

function(framory_test_area)
    cmake_parse_arguments(PARSE_ARGV 0 arg "QT;PROCESS_PER_CASE;LOOPBACK_ONLY" "" "LINKS;SOURCES;DEFINITIONS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "framory_test_area: unexpected '${arg_UNPARSED_ARGUMENTS}'")
    endif()
    framory_test_area_path(area)
    string(REPLACE "/" "_" program ${area})
    set(program ${program}_tests)

    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    add_executable(${program} ${sources} ${arg_SOURCES})
    framory_target_settings(${program})
    if(arg_QT)
        target_link_libraries(${program} PRIVATE framory_qt_test_main framory_qt_leak_suppressions orvane_qtbase)
    endif()
    target_link_libraries(${program} PRIVATE framory_test_support GTest::gtest_main GTest::gmock ${arg_LINKS})
    target_compile_definitions(${program} PRIVATE
        FRAMORY_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}" ${arg_DEFINITIONS})

    # One ctest entry per program, not per case: a process under the
    # sanitizers costs over a second just to start.
    if(arg_PROCESS_PER_CASE)
        gtest_discover_tests(${program}
            DISCOVERY_TIMEOUT 120
            TEST_PREFIX "${area}:"
            # One variable: the discovery splits a list value into words.
            PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" LABELS ${area})
    else()
        add_test(NAME ${program} COMMAND ${program})
        set_tests_properties(${program} PROPERTIES ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8" LABELS ${area})
    endif()
    if(arg_LOOPBACK_ONLY)
        if(arg_PROCESS_PER_CASE)
            message(FATAL_ERROR "framory_test_area: LOOPBACK_ONLY needs the area's one entry")
        endif()
        string(REGEX REPLACE "_tests$" "_loopback" loopback ${program})
        add_test(NAME ${loopback}
                 COMMAND python3 ${FRAMORY_TESTS_DIR}/support/peers/loopback_only.py
                         $<TARGET_FILE:${program}> --gtest_filter=*OnTheWire*)
        set_tests_properties(${loopback} PROPERTIES ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8" LABELS ${area})
        set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-*OnTheWire*")
    endif()
    set(FRAMORY_TEST_TARGET ${program} PARENT_SCOPE)
endfunction()

function(framory_test_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
    add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
    framory_target_settings(${target})
    target_link_libraries(${target} PRIVATE ${arg_LINKS})
    add_dependencies(${FRAMORY_TEST_TARGET} ${target})
endfunction()

function(framory_qml_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "THEME" "")
    framory_test_area_path(area)
    string(REPLACE "/" "_" name ${area})
    set(environment "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;LANG=C.UTF-8;LC_ALL=C.UTF-8")
    if(arg_THEME)
        list(APPEND environment "FRAMORY_QML_THEME=${arg_THEME}")
    endif()
    add_test(NAME ${name}_qml COMMAND framory_quick_tests -input ${CMAKE_CURRENT_SOURCE_DIR}/qml)
    set_tests_properties(${name}_qml PROPERTIES LABELS ${area} ENVIRONMENT "${environment}")
endfunction()

function(framory_add_test_subareas)
    file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(dir IN LISTS entries)
        # tests/support is added at the top level (the benchmarks link it).
        if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt AND NOT dir MATCHES "/tests/support$")
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

function(framory_busy_test)
    # Two ctest slots per core (./test.sh).
    set_tests_properties(${ARGN} PROPERTIES PROCESSORS 2)
endfunction()

# GoogleTest's own sharding (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX: every
# count-th case, in the program's order). The first shard keeps the entry's
# name, the others are <entry>.2 … <entry>.<count>, with the entry's properties.
function(framory_split_test test count)
    set(copied ENVIRONMENT LABELS TIMEOUT FIXTURES_REQUIRED RESOURCE_LOCK RUN_SERIAL PROCESSORS COST WORKING_DIRECTORY)
    get_test_property(${test} ENVIRONMENT environment)
    if(NOT environment)
        set(environment "")
    endif()
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=0")
    # The entry's program: the test program of the same name.
    foreach(index RANGE 2 ${count})
        set(shard ${test}.${index})
        math(EXPR shard_index "${index} - 1")
        add_test(NAME ${shard} COMMAND ${test})
        foreach(property IN LISTS copied)
            get_test_property(${test} ${property} value)
            if(value)
                set_tests_properties(${shard} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
        set_tests_properties(${shard} PROPERTIES
            ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${shard_index}")
    endforeach()
endfunction()
