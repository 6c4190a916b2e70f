#!/usr/bin/env bash
# Builds everything and runs the whole test suite; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

# The editor's dialogs need an X display: the whole suite runs on a private virtual one.
cd out
../scripts/with-display.sh ctest -j8 --output-on-failure --timeout 900
