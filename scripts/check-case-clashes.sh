#!/usr/bin/env bash
# Fails when two paths of the tree differ only in letter case (files or
# folders, e.g. src/Qml/ and src/qml/): a case-insensitive checkout merges
# them. Prints each such pair.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every file and every folder above one.
paths=$(git ls-files | awk -F/ '{ path = $1; print path; for (i = 2; i <= NF; i++) { path = path "/" $i; print path } }' | sort -u)
clashes=$(printf '%s\n' "$paths" | sort -f | uniq -di)
if [ -n "$clashes" ]; then
    echo "paths that differ only in letter case:" >&2
    printf '%s\n' "$clashes" | while read -r path; do
        printf '%s\n' "$paths" | grep -ixF -- "$path" | sed 's/^/  /' >&2
    done
    exit 1
fi
