# The libraries opened on first use (orvane/on_demand_library.h): each is
# declared with framory_on_demand_library(<target>), and every program of the
# build may come to load it, so it is built with each of them
# (framory_programs_load_on_demand_libraries, called at the end of the
# top-level file, once every program is declared).
function(framory_on_demand_library target)
    set_property(GLOBAL APPEND PROPERTY FRAMORY_ON_DEMAND_LIBRARIES ${target})
endfunction()

function(framory_programs_load_on_demand_libraries directory)
    get_property(libraries GLOBAL PROPERTY FRAMORY_ON_DEMAND_LIBRARIES)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            add_dependencies(${target} ${libraries})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        framory_programs_load_on_demand_libraries(${subdirectory})
    endforeach()
endfunction()
