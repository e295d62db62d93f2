#!/usr/bin/env bash
# Installs what is missing, builds the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and the Release program, and runs every
# test.
set -euo pipefail
cd "$(dirname "$0")"
# The run keeps a System V IPC namespace of its own when the system allows
# one: its shared-memory blocks are then told apart from those of other runs
# and users, and none outlives it.
if [ -z "${FRAMORY_RUN_IPC_NAMESPACE:-}" ] && unshare --ipc true 2>/dev/null; then
    FRAMORY_RUN_IPC_NAMESPACE=1 exec unshare --ipc -- "$0" "$@"
fi
# Every program the run starts inherits this mark: what is still running at
# the end is a leftover of the run (scripts/test-leftovers.py).
FRAMORY_TEST_RUN=$(cat /proc/sys/kernel/random/uuid)
export FRAMORY_TEST_RUN
run_start=$(date +%s)
# Each stage prints its wall time; the list of them comes before ctest.
source scripts/stage.sh
stage install ./scripts/install-deps.sh --tests

export LANG=C.UTF-8 LC_ALL=C.UTF-8
build=build/test
jobs=$(nproc)
# clang: it compiles this build about 1.8 times faster than GCC with the
# same flags (GCC builds it too: drop the two compiler options).
test_build() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DFRAMORY_SANITIZE=ON -DFRAMORY_TESTS=ON
    cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
}
stage "test build" test_build

# The end-to-end tests that render (tests/e2e) drive the release program, as
# ./run.sh builds it, here by clang as well: about 15 % fewer CPU seconds than
# GCC from a cold cache. CC and CXX reach CMake when run.sh first configures
# build/release; a tree configured before keeps its compiler.
stage "release build" env CC=clang CXX=clang++ ./run.sh --build-only
export FRAMORY_E2E_APP=$PWD/build/release/Framory/bin/framory

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
stage_summary
cd "$build"
# Two slots per core: entries that mostly wait share a core, and those that
# keep a core busy take both of its slots (framory_busy_test in
# cmake/TestAreas.cmake).
status=0
ctest --output-on-failure -j $((2 * jobs)) --timeout 600 || status=$?
# Daemons, tracers, programs and shared-memory blocks the tests left behind.
leftovers=(--run-start="$run_start")
[ -n "${FRAMORY_RUN_IPC_NAMESPACE:-}" ] && leftovers=(--ipc-namespace-of-the-run)
clean=0
../../scripts/test-leftovers.py "${leftovers[@]}" "$FRAMORY_TEST_RUN" || clean=$?
if [ $status -ne 0 ]; then
    # Last, where a shortened log still shows it: why each failed test failed.
    ../../scripts/test-failures.py .
    exit $status
fi
exit $clean
