#!/usr/bin/env bash
# Builds the VST2 plug-in for 32-bit x86, the word size of the hosts it is delivered to, into
# out-i386/ together with the identity tests that talk to it through the plain C ABI and the
# tests that compare its audio with the processor's, and runs them. Installs the i386 packages
# first (scripts/install-deps-i386.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# Headless: with DISPLAY empty the framework inside the plug-in would try display :0 and die with
# whatever X server happens to live there. A name that is no display makes it run without one.
export DISPLAY=no-display

# Paths inside the checkout are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

bash scripts/install-deps-i386.sh

cmake -S . -B out-i386 --log-level=WARNING -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/build/toolchain-i386.cmake" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCASMIRA_UPDATE_ROOT=http://127.0.0.1:47815/

cmake --build out-i386 -j8 --target casmira_i386_suite

# ELF class 1 (32-bit) and machine 3 (i386), read from the headers.
is_i386_elf() {
    [ "$(od -An -tx1 -j4 -N1 "$1" | tr -d ' \n')" = "01" ] && [ "$(od -An -tx1 -j18 -N2 "$1" | tr -d ' \n')" = "0300" ]
}

for binary in out-i386/plugin/Casmira.so out-i386/tests/identity/identity_tests out-i386/tests/processor/processor_tests; do
    if ! is_i386_elf "$binary"; then
        echo "not a 32-bit x86 binary: $binary" >&2
        exit 1
    fi
done

status=0
scripts/in-private-network.sh out-i386/tests/identity/identity_tests || status=1
scripts/in-private-network.sh out-i386/tests/processor/processor_tests || status=1
exit $status
