# Resource bundles: the one way a qrc file becomes part of a library.
#
#   framory_resource_bundle(<target> <qrc> [DEPENDS <file>...] [OPTIONS <rcc option>...])
#
# The bundle is named after the qrc file ("GuiQml.qrc" -> bundle "GuiQml", init
# function qInitResources_GuiQml) and compiled into <target>. QML and
# JavaScript files of the bundle are compiled ahead of time (qmlcachegen):
# programs load the compiled units instead of parsing and compiling the views
# at every first start; the generated loader provides qInitResources_<name>,
# so the bundle keeps its name. DEPENDS lists files the bundle is made of that
# the build makes (rcc cannot list them before they exist); OPTIONS go to rcc.
#
# A bundle registers itself from rcc's static object in its own unit; nothing
# else refers to that unit, so a program linking the static library would drop
# it. Every program linking <target> is made to keep the init function
# (C++ name, no namespace) with --require-defined: the link fails on a name
# that does not exist instead of losing the bundle without a word.

get_target_property(FRAMORY_RCC Qt5::rcc IMPORTED_LOCATION)
get_target_property(qmake_location Qt5::qmake IMPORTED_LOCATION)
get_filename_component(qt_tools_dir ${qmake_location} DIRECTORY)
find_program(FRAMORY_QMLCACHEGEN qmlcachegen PATHS ${qt_tools_dir} NO_DEFAULT_PATH REQUIRED)

function(framory_resource_bundle target qrc)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS;OPTIONS")
    get_filename_component(qrc ${qrc} ABSOLUTE)
    get_filename_component(qrc_dir ${qrc} DIRECTORY)
    get_filename_component(name ${qrc} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/bundles/${name})
    file(MAKE_DIRECTORY ${out})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})

    # The files the bundle lists, as rcc reads them (empty for a generated
    # qrc whose files do not exist yet: those come in DEPENDS).
    execute_process(COMMAND ${FRAMORY_RCC} -list ${qrc} OUTPUT_VARIABLE listed ERROR_QUIET)
    string(REGEX REPLACE "[\r\n]+" ";" listed "${listed}")
    list(FILTER listed EXCLUDE REGEX "^$")
    set(compiled_files ${listed})
    list(FILTER compiled_files INCLUDE REGEX "\\.(qml|js|mjs)$")

    if(NOT compiled_files)
        set(cpp ${out}/qrc_${name}.cpp)
        add_custom_command(OUTPUT ${cpp}
            COMMAND ${FRAMORY_RCC} --name ${name} ${arg_OPTIONS} --output ${cpp} ${qrc}
            DEPENDS ${qrc} ${listed} ${arg_DEPENDS}
            COMMENT "Resource bundle ${name}" VERBATIM)
        target_sources(${target} PRIVATE ${cpp})
    else()
        # What stays for rcc once the compiled files are taken out; rewritten
        # only when it changes, so a configure run rebuilds nothing.
        set(filtered ${out}/${name}_qmlcache.qrc)
        execute_process(COMMAND ${FRAMORY_QMLCACHEGEN} --filter-resource-file ${qrc} -o ${filtered}.new
                        RESULT_VARIABLE filter_result)
        if(NOT filter_result EQUAL 0)
            message(FATAL_ERROR "qmlcachegen cannot read ${qrc}")
        endif()
        file(COPY_FILE ${filtered}.new ${filtered} ONLY_IF_DIFFERENT)
        file(REMOVE ${filtered}.new)

        set(units)
        foreach(file IN LISTS compiled_files)
            file(RELATIVE_PATH relative ${qrc_dir} ${file})
            string(REGEX REPLACE "[/.]" "_" unit_name "${relative}")
            set(unit ${out}/${unit_name}.cpp)
            add_custom_command(OUTPUT ${unit}
                COMMAND ${FRAMORY_QMLCACHEGEN} --resource=${qrc} ${file} -o ${unit}
                DEPENDS ${file} ${qrc} VERBATIM)
            list(APPEND units ${unit})
        endforeach()
        # qmlcachegen writes a loader when the output name ends so.
        set(loader ${out}/${name}_qmlcache_loader.cpp)
        add_custom_command(OUTPUT ${loader}
            COMMAND ${FRAMORY_QMLCACHEGEN} --resource-file-mapping=${qrc}=${filtered} ${qrc} -o ${loader}
            DEPENDS ${qrc} ${filtered} VERBATIM)
        set(cpp ${out}/qrc_${name}_qmlcache.cpp)
        add_custom_command(OUTPUT ${cpp}
            COMMAND ${FRAMORY_RCC} --name ${name}_qmlcache ${arg_OPTIONS} --output ${cpp} ${filtered}
            DEPENDS ${filtered} ${listed} ${arg_DEPENDS}
            COMMENT "Resource bundle ${name} (QML compiled ahead of time)" VERBATIM)
        target_sources(${target} PRIVATE ${units} ${loader} ${cpp})
    endif()
    string(LENGTH "qInitResources_${name}" length)
    target_link_options(${target} INTERFACE "LINKER:--require-defined=_Z${length}qInitResources_${name}v")
endfunction()
