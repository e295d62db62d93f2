#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seeds:
#   fuzz/run.sh [seconds per target] [target…]   (default 20 s, every target)
# New inputs go to a scratch corpus, not into fuzz/seeds; findings (crash-*,
# leak-*, timeout-*, oom-*) land in build/fuzz/findings; each target's output goes
# to build/fuzz/fuzz_<name>.log. A unit counts as hung after 30 s: a sanitizer build decoding a
# large photo takes several seconds on a busy machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMORY_FUZZ=ON -DFRAMORY_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target framory_fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/*_fuzz.cpp; do
        name=$(basename "$source" _fuzz.cpp)
        targets+=("$name")
    done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/findings"
failed=()
for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    echo "== fuzz_$name: ${seconds} s"
    if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
        -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
        "$corpus" "$root/fuzz/seeds/$name" >"$build/fuzz_$name.log" 2>&1; then
        failed+=("$name")
        tail -n 60 "$build/fuzz_$name.log"
    fi
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz_$name.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets with findings: ${failed[*]}" >&2
    exit 1
fi
