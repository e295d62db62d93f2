# Long test programs as several ctest entries, so that `ctest -j` runs their
# parts side by side instead of waiting for one long entry at the end.
# framory_split_test(<test> <count>) splits the GoogleTest program of entry
# <test> (added in the calling folder) into <count> shards with GoogleTest's
# own sharding (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX: every count-th case,
# in the program's order). The first shard keeps the entry's name, the others
# are <test>.2 … <test>.<count>, with the entry's properties.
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
