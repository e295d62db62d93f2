# Per-target build settings, in one place. Every library, test program and
# helper program the project's functions make (framory_qt_library,
# framory_test_area, framory_test_program) and the SDK library pass through
# here, so a setting that some targets need (precompiled headers, a linker
# choice, unity builds) is added once and reaches all of them.
#   framory_target_settings(<target>)
function(framory_target_settings target)
    # The folder a target is declared in, for IDEs and build-time reports.
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES FOLDER "${folder}")
    # Unity groups (cmake/BuildSpeed.cmake).
    framory_speed_up(${target})
endfunction()
