# The one way a Qt-side library is declared (base library, GUI toolkit, window
# host, player, view models, family and product layers, QML-only modules,
# service channels and updater).
#
#   framory_qt_library(NAME <target>
#       [ALIAS <name>]                  e.g. framory::feedback
#       [LINKS <library>...]            what its public headers need
#       [PRIVATE_LINKS <library>...]
#       [QML_MODULE <qrc>...]           its QML module's resource bundles
#       [REGISTRAR <source>])           the unit whose static object registers it
#
# A static library of the folder that calls it: sources src/**/*.cpp, public
# headers include/ (listed with src/**/*.h so that AUTOMOC finds every
# Q_OBJECT class), src/ visible to the library only, Designer forms forms/*.ui
# (compiled by AUTOUIC, included as "ui_<form>.h"). A folder without src/ and
# include/ makes a library of its QML module alone.
#
# REGISTRAR names the unit whose static registrar (Base/Registrar.h) queues
# the library's meta-type and QML module registration. Nothing calls into that
# unit, so a program linking the static library would drop it: the unit
# defines a symbol named after the library (FRAMORY_KEEP_SYMBOL, given here
# to that unit only) and every program linking the library requires it with
# --require-defined, so a missing or misnamed symbol fails the link.
include(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ResourceBundles.cmake)

function(framory_qt_library)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;ALIAS;REGISTRAR" "LINKS;PRIVATE_LINKS;QML_MODULE")
    if(NOT arg_NAME OR arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "framory_qt_library(NAME <target> ...): unexpected '${arg_UNPARSED_ARGUMENTS}'")
    endif()
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/include/*.h ${dir}/src/*.h)
    file(GLOB forms CONFIGURE_DEPENDS ${dir}/forms/*.ui)

    add_library(${arg_NAME} STATIC ${sources} ${headers} ${forms})
    framory_target_settings(${arg_NAME})
    if(sources)
        set_target_properties(${arg_NAME} PROPERTIES AUTOMOC ON)
    endif()
    if(forms)
        set_target_properties(${arg_NAME} PROPERTIES AUTOUIC ON AUTOUIC_SEARCH_PATHS ${dir}/forms)
    endif()
    if(EXISTS ${dir}/include)
        target_include_directories(${arg_NAME} PUBLIC ${dir}/include)
    endif()
    if(EXISTS ${dir}/src)
        target_include_directories(${arg_NAME} PRIVATE ${dir}/src)
    endif()
    target_link_libraries(${arg_NAME} PUBLIC Qt5::Core ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS})
    if(arg_ALIAS)
        add_library(${arg_ALIAS} ALIAS ${arg_NAME})
    endif()

    foreach(qrc IN LISTS arg_QML_MODULE)
        framory_resource_bundle(${arg_NAME} ${qrc})
    endforeach()

    if(arg_REGISTRAR)
        set(symbol framory_keep_${arg_NAME})
        set_property(SOURCE ${arg_REGISTRAR} APPEND PROPERTY COMPILE_DEFINITIONS FRAMORY_KEEP_SYMBOL=${symbol})
        target_link_options(${arg_NAME} INTERFACE "LINKER:--require-defined=${symbol}")
    endif()
endfunction()
