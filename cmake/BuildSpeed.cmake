# Build speed: what makes a cold build on a small machine fit CI's budget.
# Included once by the top-level CMakeLists.txt, before any target. The
# settings here hold for the whole tree; the per-target one (unity groups)
# reaches every target that passes through framory_target_settings
# (cmake/BuildSettings.cmake) and is applied when the whole tree is read, so
# that sources added or marked after a target is declared count too.

# Unity builds: the sources of a target compiled a few at a time as one
# unit, so the headers they share (Boost, Qt, GoogleTest, the SDK's) are
# parsed once per group instead of once per file. Groups are contiguous runs
# of at most FRAMORY_UNITY_FILES sources of one folder, so a file added to a
# folder regroups only that folder. A group is a file in the build tree
# (<target>_unity/unity_N.cpp) that includes its sources by relative paths
# (CMake's own unity files name them by absolute paths, so a checkout in
# another folder, e.g. another worktree, would never hit the shared compiler
# cache). Generated sources (moc, rcc, qmlcachegen), sources with options of
# their own and sources that include their moc output stay alone.
#
# A file in a group sees the anonymous namespaces, statics, using-directives
# and macros of the files before it: two files of one folder that define the
# same file-local name break their group, and the failed compile ends with a
# note (cmake/unity_hint.sh) that lists the group. Give one of the names a
# distinct name, or keep the file out of its group with one line in its
# folder's CMakeLists.txt:
#     set_source_files_properties(foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# FRAMORY_UNITY=OFF builds file by file (faster to rebuild after a one-file
# edit, and shows a file that misses an include).
option(FRAMORY_UNITY "Unity builds: each target's sources compiled in groups" ON)
set(FRAMORY_UNITY_FILES 8 CACHE STRING "Most sources of one folder in one unity group")
if(FRAMORY_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A test fixture in an anonymous namespace of a grouped file is a type of
    # an "included" file to GCC, which then warns about every test of it.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Compiler launchers: the compiler cache, with paths relative to the checkout
# so a clone in another folder hits the same entries; in unity builds the
# note on a failed group before it.
set(framory_launcher)
if(FRAMORY_UNITY)
    set(framory_launcher ${CMAKE_CURRENT_LIST_DIR}/unity_hint.sh ${PROJECT_SOURCE_DIR})
endif()
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    list(APPEND framory_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
         ${CCACHE_PROGRAM})
endif()
if(framory_launcher)
    set(CMAKE_C_COMPILER_LAUNCHER ${framory_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${framory_launcher})
endif()

# mold links the sanitizer programs many times faster than GNU ld; lld when
# mold is missing. FRAMORY_LINKER=default keeps the compiler's own.
# The fuzz build keeps GNU ld: mold and lld apply a shared library's IFUNC
# relocations before its PLT, and there the coverage-instrumented resolvers of
# the SDK's target_clones functions call into the PLT and crash at load (ld
# orders them after it). Its few links cost seconds.
set(FRAMORY_LINKER "auto" CACHE STRING "Linker: auto (mold, else lld; the fuzz build GNU ld), mold, lld or default")
if(FRAMORY_LINKER STREQUAL "auto")
    find_program(FRAMORY_MOLD_PROGRAM NAMES ld.mold mold)
    find_program(FRAMORY_LLD_PROGRAM ld.lld)
    if(FRAMORY_FUZZ)
        # GNU ld, the compiler's own.
    elseif(FRAMORY_MOLD_PROGRAM)
        set(framory_linker mold)
    elseif(FRAMORY_LLD_PROGRAM)
        set(framory_linker lld)
    endif()
elseif(NOT FRAMORY_LINKER STREQUAL "default")
    set(framory_linker ${FRAMORY_LINKER})
endif()
if(framory_linker)
    add_link_options(-fuse-ld=${framory_linker})
    message(STATUS "Linker: ${framory_linker}")
endif()

# Whether a source of `target` can join a group: a plain C++ file of the
# source tree, without settings or moc output of its own.
function(framory_unity_candidate out target path)
    set(${out} FALSE PARENT_SCOPE)
    if(NOT path MATCHES "\\.cpp$" OR NOT EXISTS ${path})
        return()
    endif()
    foreach(property GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                     INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
        if(value)
            return()
        endif()
    endforeach()
    file(STRINGS ${path} moc_includes REGEX "#include +\"(moc_[^\"]*\\.cpp|[^\"]*\\.moc)\"")
    if(NOT moc_includes)
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

function(framory_unity_groups target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(unity_dir ${binary_dir}/${target}_unity)
    set(folders)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        framory_unity_candidate(candidate ${target} ${path})
        if(NOT candidate)
            continue()
        endif()
        cmake_path(GET path PARENT_PATH folder)
        string(MAKE_C_IDENTIFIER "${folder}" folder_id)
        if(NOT DEFINED files_${folder_id})
            list(APPEND folders ${folder_id})
            set(files_${folder_id})
        endif()
        list(APPEND files_${folder_id} ${path})
    endforeach()
    set(group_index 0)
    foreach(folder_id IN LISTS folders)
        set(files ${files_${folder_id}})
        list(SORT files)
        list(LENGTH files count)
        if(count LESS 2)
            continue()
        endif()
        # As many groups as needed, each of nearly the same size.
        math(EXPR groups "(${count} + ${FRAMORY_UNITY_FILES} - 1) / ${FRAMORY_UNITY_FILES}")
        math(EXPR per_group "(${count} + ${groups} - 1) / ${groups}")
        math(EXPR last "${groups} - 1")
        foreach(group RANGE ${last})
            math(EXPR first "${group} * ${per_group}")
            list(SUBLIST files ${first} ${per_group} members)
            math(EXPR unit_index "${group_index} + ${group}")
            set(unit ${unity_dir}/unity_${unit_index}.cpp)
            set(content "// A unity group of ${target} (cmake/BuildSpeed.cmake).\n")
            foreach(member IN LISTS members)
                cmake_path(RELATIVE_PATH member BASE_DIRECTORY ${unity_dir} OUTPUT_VARIABLE relative)
                string(APPEND content "#include \"${relative}\"\n")
            endforeach()
            file(CONFIGURE OUTPUT ${unit} CONTENT "${content}")
            # The members stay in the target (for AUTOMOC and editors), compiled through the group.
            set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
            target_sources(${target} PRIVATE ${unit})
        endforeach()
        math(EXPR group_index "${group_index} + ${groups}")
    endforeach()
endfunction()

# framory_speed_up(<target>): the target gets its unity groups once every
# folder of the tree is read (a deferred call of the top-level folder).
function(framory_speed_up target)
    if(FRAMORY_UNITY)
        set_property(GLOBAL APPEND PROPERTY FRAMORY_UNITY_TARGETS ${target})
    endif()
endfunction()

function(framory_make_unity_groups)
    get_property(targets GLOBAL PROPERTY FRAMORY_UNITY_TARGETS)
    foreach(target IN LISTS targets)
        framory_unity_groups(${target})
    endforeach()
endfunction()

if(FRAMORY_UNITY)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL framory_make_unity_groups)
endif()
