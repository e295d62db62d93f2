#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seeds:
#   fuzz/run.sh [seconds per target] [target…]   (default 20 s, every target)
# "fuzz/run.sh --build-only" builds and stops there. The targets run side by
# side, as many at once as there are cores.
# New inputs go to a scratch corpus, not into fuzz/seeds; findings (crash-*,
# leak-*, timeout-*, oom-*) land in build/fuzz/findings; each target's output goes
# to build/fuzz/fuzz_<name>.log. A unit counts as hung after 30 s: a
# sanitizer build decoding a large photo takes several seconds on a busy
# machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=false
if [ "${1:-}" = "--build-only" ]; then
    build_only=true
    shift
fi
seconds=${1:-20}
shift || true
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMORY_FUZZ=ON -DFRAMORY_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target framory_fuzz
$build_only && exit 0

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
# One target: its output goes to its log; a finding leaves a file named for it.
fuzz_one() {
    local name=$1
    local corpus="$build/corpus/$name"
    # Scratch files of a target live in the build folder and go with its run,
    # also when the target dies on a finding.
    local scratch="$build/tmp/$name"
    mkdir -p "$corpus" "$scratch"
    TMPDIR="$scratch" "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
        -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
        "$corpus" "$root/fuzz/seeds/$name" >"$build/fuzz_$name.log" 2>&1 || touch "$build/fuzz_$name.failed"
    rm -rf "$scratch"
}
rm -f "$build"/fuzz_*.failed
running=0
for name in "${targets[@]}"; do
    if [ $running -ge "$(nproc)" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "== fuzz_$name: ${seconds} s"
    fuzz_one "$name" &
    running=$((running + 1))
done
wait
failed=()
for name in "${targets[@]}"; do
    if [ -e "$build/fuzz_$name.failed" ]; then
        failed+=("$name")
        echo "== fuzz_$name failed:"
        tail -n 60 "$build/fuzz_$name.log"
    fi
    echo "== fuzz_$name: $(grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz_$name.log" | tr '\n' ' ')"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets with findings: ${failed[*]}" >&2
    exit 1
fi
