#!/usr/bin/env bash
# Installs what is missing, builds the Release build and starts Framory from
# the build tree's application folder.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

export LANG=C.UTF-8 LC_ALL=C.UTF-8
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRAMORY_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

exec "$build/Framory/bin/framory" "$@"
