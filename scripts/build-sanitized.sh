#!/usr/bin/env bash
# Configures a build directory with the given sanitizer flags and builds one target in it, for
# scripts/test-sanitized.sh and scripts/test-thread-sanitized.sh.
#
#   scripts/build-sanitized.sh DIRECTORY "SANITIZER FLAGS" TARGET
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 3 ]; then
    echo "usage: $0 DIRECTORY FLAGS TARGET" >&2
    exit 2
fi

directory=$1
sanitizers="$2 -fno-omit-frame-pointer"

# Paths inside the checkout are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

# Optimised lightly (quicker to build, clearer reports), assertions off as in the shipped build.
# The test programs are listed only when ctest runs them, never at build time: a sanitized
# program may need the set-up its run script gives it (an unshuffled address space, say).
cmake -S . -B "$directory" --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCASMIRA_UPDATE_ROOT=http://127.0.0.1:47815/ \
      -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
      -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
      -DCMAKE_MODULE_LINKER_FLAGS="$sanitizers" \
      -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST

cmake --build "$directory" -j8 --target "$3"
