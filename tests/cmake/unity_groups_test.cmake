# Unity groups (cmake/BuildSpeed.cmake) on a project of three sources, two of
# which define the same file-local helper:
# - the group fails, and the failure ends with the note that lists the group's
#   sources and the one line that keeps a source out of it;
# - the group includes its sources by relative paths (the compiler cache is
#   shared by checkouts in other folders);
# - with that line in place the project builds and runs.
function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

function(build keep_alone out_result out_output)
    set(build_dir ${WORK}/keep_${keep_alone})
    file(REMOVE_RECURSE ${build_dir})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${build_dir} -G Ninja
                            -DCMAKE_CXX_COMPILER=${CXX} -DFRAMORY_ROOT=${ROOT} -DKEEP_B_ALONE=${keep_alone}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        fail("configure failed:\n${output}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${out_result} ${result} PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

build(OFF result output)
if(result EQUAL 0)
    fail("the clashing group built")
endif()
foreach(expected "is a unity group" "    a.cpp\n" "    b.cpp\n"
                 "set_source_files_properties(<file>.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)")
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
        fail("the failed build does not say \"${expected}\":\n${output}")
    endif()
endforeach()
file(GLOB units ${WORK}/keep_OFF/clash_unity/unity_*.cpp)
if(NOT units)
    fail("no unity group was written")
endif()
foreach(unit IN LISTS units)
    file(STRINGS ${unit} includes REGEX "^#include")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "^#include \"\\.\\./")
            fail("${unit} includes a source by an absolute path: ${line}")
        endif()
    endforeach()
endforeach()

build(ON result output)
if(NOT result EQUAL 0)
    fail("with b.cpp out of its group the build failed:\n${output}")
endif()
execute_process(COMMAND ${WORK}/keep_ON/clash RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    fail("the program calls the wrong helper (exit ${result})")
endif()
