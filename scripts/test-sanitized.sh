#!/usr/bin/env bash
# Builds the state record tests and the validation suite, together with the plug-in they load,
# under AddressSanitizer and UndefinedBehaviorSanitizer into out-asan/, and runs them. Any
# sanitizer report fails the run. Arguments are passed to both test programs (e.g. a
# --gtest_filter).
set -euo pipefail
cd "$(dirname "$0")/.."

# Headless: with DISPLAY empty the framework inside the plug-in would try display :0 and die with
# whatever X server happens to live there. A name that is no display makes it run without one.
export DISPLAY=no-display

# CASMIRA_SANITIZED_BUILT=1 runs what out-asan/ holds as it is (scripts/stress-tests.sh).
if [ "${CASMIRA_SANITIZED_BUILT:-}" != 1 ]; then
    bash scripts/build-sanitized.sh out-asan "-fsanitize=address,undefined -fno-sanitize-recover=all" casmira_sanitized_suite
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
scripts/in-private-network.sh out-asan/tests/state/state_tests "$@" || status=1
scripts/in-private-network.sh out-asan/tests/validation/validation_tests "$@" || status=1
exit $status
