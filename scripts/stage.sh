# Sourced by .ci/run and test.sh: `stage NAME command…` runs one step of the
# run and prints its wall time; `stage_summary` prints every step timed so far
# (across scripts: the times are kept in the file $FRAMORY_STAGE_LOG).
if [ -z "${FRAMORY_STAGE_LOG:-}" ]; then
    FRAMORY_STAGE_LOG=$(mktemp "${TMPDIR:-/tmp}/framory-stages.XXXXXX")
    export FRAMORY_STAGE_LOG
fi

stage() {
    local name=$1 start=$SECONDS status errexit=false
    shift
    echo "== stage: $name"
    # A subshell with errexit of its own: a function run as a stage stops at
    # its first failing command ("cmd || status=$?" would switch that off).
    [[ $- == *e* ]] && errexit=true
    set +e
    (set -e; "$@")
    status=$?
    $errexit && set -e
    local took=$((SECONDS - start))
    local line
    line=$(printf '%-16s %3d min %02d s' "$name" $((took / 60)) $((took % 60)))
    [ $status -eq 0 ] || line="$line (failed: exit $status)"
    echo "$line" >>"$FRAMORY_STAGE_LOG"
    echo "== stage: $line"
    return $status
}

stage_summary() {
    echo "== wall time of each stage (cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg))"
    cat "$FRAMORY_STAGE_LOG"
}
