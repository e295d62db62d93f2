#!/usr/bin/env bash
# Builds the benchmarks in Release and runs one (bench/run.sh md5) or all;
# words after the name go to the benchmark (bench/run.sh preview hog).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --tests
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRAMORY_TESTS=OFF -DFRAMORY_BENCH=ON
cmake --build "$build" -j "$(nproc)"
cd "$build"
if [ $# -gt 0 ]; then
    exec "./bench/bench_$1" "${@:2}"
fi
for program in ./bench/bench_*; do
    "$program"
done
