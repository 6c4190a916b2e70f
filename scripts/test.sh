#!/usr/bin/env bash
# Builds everything and runs the whole test suite; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

# Editors made by the tests ask a loopback server of the tests' own, never the maker's.
export CASMIRA_UPDATE_ROOT=http://127.0.0.1:47815/
bash scripts/build.sh

# The state record and the host validation suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the validation suite and the update check under ThreadSanitizer,
# then the 32-bit build with its identity and audio tests.
bash scripts/test-sanitized.sh
bash scripts/test-thread-sanitized.sh
bash scripts/test-i386.sh

# The editor's dialogs need an X display: the whole suite runs on a private virtual one. Each
# test process starts in a network of its own (scripts/in-private-network.sh).
cd out
../scripts/with-display.sh ctest -j8 --output-on-failure --timeout 900
