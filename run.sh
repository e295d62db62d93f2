#!/usr/bin/env bash
# Installs what is missing, builds the Release build and starts Framory from
# the build tree's application folder. "./run.sh --build-only" builds and stops
# there (./test.sh: the end-to-end test drives this program).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

export LANG=C.UTF-8 LC_ALL=C.UTF-8
build=build/release
# Configured once: later builds re-run CMake by themselves when one of its
# inputs changed, and with nothing changed they do nothing.
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRAMORY_TESTS=OFF
fi
# CMake's own CMAKE_BUILD_PARALLEL_LEVEL, when set, chooses the number of jobs.
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if [ "${1:-}" = "--build-only" ]; then
    exit 0
fi

exec "$build/Framory/bin/framory" "$@"
