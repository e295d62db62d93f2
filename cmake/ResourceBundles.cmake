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
find_package(Qt5QuickCompiler REQUIRED)
function(framory_compiled_qml_bundles target)
    qtquick_compiler_add_resources(compiled ${ARGN})
    target_sources(${target} PRIVATE ${compiled})
endfunction()
