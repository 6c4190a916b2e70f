#!/usr/bin/env bash
# Configures and builds into out/ (Release, ccache). Arguments name targets; none builds everything.
# CASMIRA_UPDATE_ROOT chooses the update server the editor asks; the tests set a loopback one.
# CASMIRA_BUILD_TESTS=OFF leaves the test suite out of the configuration.
# CASMIRA_BUILD_DIR names another build directory (the demo keeps its release build apart, so a
# plug-in built for the tests, which asks a loopback server, is never the one installed).
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths inside the checkout are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

directory="${CASMIRA_BUILD_DIR:-out}"

cmake -S . -B "$directory" --log-level=WARNING -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCASMIRA_UPDATE_ROOT="${CASMIRA_UPDATE_ROOT:-https://update.pellarine.example/}" \
      -DCASMIRA_BUILD_TESTS="${CASMIRA_BUILD_TESTS:-ON}"

if [ $# -gt 0 ]; then
    cmake --build "$directory" -j8 --target "$@"
else
    cmake --build "$directory" -j8
fi
