# A resource bundle registers itself from rcc's static object in its own unit;
# nothing else refers to that unit, so a program linking the static library
# would drop it. Keeping its init function (C++ name, no namespace) keeps it.
function(framory_keep_resource_bundle target bundle)
    string(LENGTH "qInitResources_${bundle}" length)
    target_link_options(${target} INTERFACE "LINKER:--undefined=_Z${length}qInitResources_${bundle}v")
endfunction()
