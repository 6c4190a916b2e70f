#!/usr/bin/env bash
# Shows that the tests pass on a busy machine: with 8 busy loops beside it, runs N times in a row
# (default 10) the whole suite in out/ on a private display, as scripts/test.sh runs it, and the
# sanitized state and validation programs in out-asan/, as scripts/test-sanitized.sh runs them.
# Prints one line per run and exits non-zero if anything failed in any run; the logs stay in a
# folder it names.
#
#   scripts/stress-tests.sh [N]
#
# It builds nothing: out/ and out-asan/ must hold current builds (bash scripts/test.sh makes both).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

usage() {
    echo "usage: $0 [N]   (N runs, default 10; needs the builds in out/ and out-asan/, made by scripts/test.sh)" >&2
    exit 2
}

runs=${1:-10}
if [[ ! $runs =~ ^[1-9][0-9]*$ ]] || [ $# -gt 1 ]; then
    usage
fi

for needed in out/CTestTestfile.cmake out-asan/tests/state/state_tests out-asan/tests/validation/validation_tests; do
    if [ ! -e "$needed" ]; then
        echo "$0: $needed is missing" >&2
        usage
    fi
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/casmira-stress.XXXXXX")
busy=()

stop_busy_loops() {
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    busy=()
}
trap stop_busy_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq 8); do
    (while :; do :; done) &
    busy+=($!)
done

# The whole suite as scripts/test.sh runs it: "failed/total", then the names of the failed tests.
run_suite() {
    local log=$1 status=0
    (cd out && ../scripts/with-display.sh ctest -j8 --output-on-failure --timeout 900) >"$log" 2>&1 || status=$?

    local counts
    counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1\/\2/p' "$log" | tail -1)

    if [ -z "$counts" ]; then
        echo "exit $status"
        return
    fi

    echo "$counts"
    sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]\+ - \([^ ]*\) (.*/\1/p'
}

# The sanitized state and validation programs through scripts/test-sanitized.sh, without its
# build: "failed/total" over both, then the failed tests, or a note that a program ended without
# its summary (a sanitizer report ends it at once).
run_sanitized() {
    local log=$1 status=0
    CASMIRA_SANITIZED_BUILT=1 bash scripts/test-sanitized.sh >"$log" 2>&1 || status=$?

    local summaries total failures
    read -r summaries total < <(awk '/^\[==========\] [0-9]+ tests? from .* ran\./ { n++; sum += $2 } END { print n + 0, sum + 0 }' "$log")
    mapfile -t failures < <(awk '$1 == "[" && $2 == "FAILED" && $4 !~ /^[0-9]+$/ { sub(/,$/, "", $4); print $4 }' "$log" | sort -u)

    local failed=${#failures[@]}
    if [ "$summaries" -lt 2 ] || { [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; }; then
        failed=$((failed + 1))
        failures+=("sanitized-run:exit-$status")
    fi

    echo "$failed/$total"
    printf '%s\n' "${failures[@]}"
}

printf '%-4s  %-12s  %-12s  %s\n' run ctest sanitized "failed tests"
any_failure=0

for run in $(seq "$runs"); do
    # In the foreground, so that Ctrl-C reaches the tests too.
    run_suite "$logs/run-$run-ctest.log" >"$logs/run-$run-ctest.result"
    run_sanitized "$logs/run-$run-sanitized.log" >"$logs/run-$run-sanitized.result"
    mapfile -t suite <"$logs/run-$run-ctest.result"
    mapfile -t asan <"$logs/run-$run-sanitized.result"

    failed_names="${suite[*]:1} ${asan[*]:1}"
    failed_names=$(echo "$failed_names" | xargs)

    [[ ${suite[0]} == 0/* && ${asan[0]} == 0/* ]] || any_failure=1

    printf '%-4s  %-12s  %-12s  %s\n' "$run" "${suite[0]}" "${asan[0]}" "${failed_names:--}"
done

echo "logs: $logs"

if [ "$any_failure" -ne 0 ]; then
    echo "FAILED: something failed in at least one of $runs runs"
    exit 1
fi

echo "all $runs runs passed"
