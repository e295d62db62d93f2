#!/bin/sh
# Compiler launcher of unity builds (cmake/BuildSpeed.cmake):
#   unity_hint.sh <source root> <compiler command…>
# runs the command; when it fails on a unity group, it says which sources the
# group holds and how to keep one of them out, so that an error in a file the
# developer never wrote (a neighbour's helper of the same name) is understood
# at once.
root=$1
shift
"$@"
status=$?
[ $status -eq 0 ] && exit 0
unit=
for arg in "$@"; do
    case $arg in
    *_unity/unity_*.cpp) unit=$arg ;;
    esac
done
[ -n "$unit" ] && [ -f "$unit" ] || exit $status
folder=$(dirname "$unit")
{
    echo
    echo "note: $unit is a unity group: these sources of one folder are compiled as one unit:"
    sed -n 's/^#include "\(.*\)"$/\1/p' "$unit" | while read -r member; do
        echo "    $(realpath -m --relative-to="$root" "$folder/$member")"
    done
    echo "  Each sees the anonymous namespaces, statics, using-directives and macros of the ones before it."
    echo "  A \"redefinition\", \"conflicting declaration\" or \"ambiguous\" error naming two of them means"
    echo "  two files define the same file-local name: give one a distinct name, or keep a file out of"
    echo "  its group with one line in its folder's CMakeLists.txt:"
    echo "    set_source_files_properties(<file>.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)"
    echo "  (-DFRAMORY_UNITY=OFF builds every file alone; see cmake/BuildSpeed.cmake.)"
} >&2
exit $status
