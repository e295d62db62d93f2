# A resource bundle registers itself from rcc's static object in its own unit;
# nothing else refers to that unit, so a program linking the static library
# would drop it. Keeping its init function (C++ name, no namespace) keeps it.
function(framory_keep_resource_bundle target bundle)
    string(LENGTH "qInitResources_${bundle}" length)
    target_link_options(${target} INTERFACE "LINKER:--undefined=_Z${length}qInitResources_${bundle}v")
endfunction()

# A bundle of QML compiled ahead of time (qmlcachegen): programs load the
# compiled units instead of parsing and compiling the views at every first
# start. The generated loader provides qInitResources_<qrc name>, so the
# bundle keeps its name. One call per source folder (one loader file each).
#
# The steps of Qt's qtquick_compiler_add_resources, except that the bundle
# without its QML (<name>_qmlcache.qrc) is written only when it changes: Qt's
# function rewrites it at every CMake run, which made every QML cache, every
# bundle and every program again although no input had changed.
find_program(FRAMORY_QMLCACHEGEN qmlcachegen PATHS ${_qt5Core_install_prefix}/lib/qt5/bin NO_DEFAULT_PATH REQUIRED)
function(framory_compiled_qml_bundles target)
    get_target_property(rcc Qt5::rcc IMPORTED_LOCATION)
    set(filtered_qrcs)
    set(unit_qrcs)
    set(mappings)
    set(generated)
    foreach(qrc IN LISTS ARGN)
        get_filename_component(input ${qrc} ABSOLUTE)
        get_filename_component(name ${qrc} NAME_WE)
        set(filtered ${CMAKE_CURRENT_BINARY_DIR}/${name}_qmlcache.qrc)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
        execute_process(COMMAND ${FRAMORY_QMLCACHEGEN} --filter-resource-file ${input} -o ${filtered}.new
                        COMMAND_ERROR_IS_FATAL ANY)
        file(COPY_FILE ${filtered}.new ${filtered} ONLY_IF_DIFFERENT)
        list(APPEND filtered_qrcs ${filtered})
        list(APPEND mappings "--resource-file-mapping=${qrc}=${filtered}")
        execute_process(COMMAND ${rcc} -list ${input} OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE "[\r\n]+" ";" listed "${listed}")
        foreach(file IN LISTS listed)
            if(NOT file MATCHES "\\.(qml|js|mjs)$")
                continue()
            endif()
            # The unit's name as Qt's function gives it: the path below the
            # source folder, with "." of the suffix and "/" as "_".
            file(RELATIVE_PATH unit ${CMAKE_CURRENT_SOURCE_DIR} ${file})
            string(REGEX REPLACE "\\.(qml|js|mjs)$" "_\\1" unit ${unit})
            string(REPLACE "/" "_" unit ${unit})
            set(unit ${CMAKE_CURRENT_BINARY_DIR}/${unit}.cpp)
            add_custom_command(OUTPUT ${unit}
                COMMAND ${FRAMORY_QMLCACHEGEN} --resource=${input} ${file} -o ${unit}
                DEPENDS ${file} ${input} VERBATIM)
            list(APPEND generated ${unit})
            list(APPEND unit_qrcs ${input})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES unit_qrcs)
    if(unit_qrcs)
        set(loader ${CMAKE_CURRENT_BINARY_DIR}/qmlcache_loader.cpp)
        add_custom_command(OUTPUT ${loader}
            COMMAND ${FRAMORY_QMLCACHEGEN} ${mappings} ${unit_qrcs} -o ${loader}
            DEPENDS ${unit_qrcs} VERBATIM)
        list(APPEND generated ${loader})
    endif()
    qt5_add_resources(bundles ${filtered_qrcs})
    target_sources(${target} PRIVATE ${bundles} ${generated})
endfunction()
