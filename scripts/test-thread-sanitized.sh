#!/usr/bin/env bash
# Builds the validation suite and the update check's tests, together with the plug-in and the
# programs they start, under ThreadSanitizer into out-tsan/, and runs them. Any report fails the
# run; races inside the framework and the system's libraries are listed, each with its reason,
# in tests/thread-sanitizer.supp. Arguments are passed to both test programs (e.g. a
# --gtest_filter).
set -euo pipefail
cd "$(dirname "$0")/.."

# Headless: with DISPLAY empty the framework inside the plug-in would try display :0 and die with
# whatever X server happens to live there. A name that is no display makes it run without one.
export DISPLAY=no-display

bash scripts/build-sanitized.sh out-tsan "-fsanitize=thread" casmira_thread_sanitized_suite

# Each report is counted; a report changes the exit status of the process that made it, the
# probe that ends while a check waits included.
export TSAN_OPTIONS="suppressions=$PWD/tests/thread-sanitizer.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1:history_size=4"

# The sanitizer's memory layout needs the address space unshuffled on kernels with much entropy.
run() {
    setarch "$(uname -m)" -R scripts/in-private-network.sh "$@"
}

status=0
run out-tsan/tests/validation/validation_tests "$@" || status=1
run out-tsan/tests/editor/update_check_tests "$@" || status=1
exit $status
