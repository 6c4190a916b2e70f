#!/usr/bin/env bash
# Builds the state record tests and the validation suite, together with the plug-in they load,
# under AddressSanitizer and UndefinedBehaviorSanitizer into out-asan/, and runs them. Any
# sanitizer report fails the run. Arguments are passed to both test programs (e.g. a
# --gtest_filter).
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths inside the checkout are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# Optimised lightly (quicker to build, clearer reports), assertions off as in the shipped build.
cmake -S . -B out-asan --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCASMIRA_UPDATE_ROOT=http://127.0.0.1:47815/ \
      -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
      -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
      -DCMAKE_MODULE_LINKER_FLAGS="$sanitizers"

cmake --build out-asan -j8 --target casmira_sanitized_suite

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
out-asan/tests/state/state_tests "$@" || status=1
out-asan/tests/validation/validation_tests "$@" || status=1
exit $status
