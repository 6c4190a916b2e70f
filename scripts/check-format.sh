#!/usr/bin/env bash
# Checks that every C++ file of ours is formatted as .clang-format says (Debian's clang-format).
# To mend: clang-format -i on the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files 'source/*.h' 'source/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp')
clang-format --dry-run --Werror "${files[@]}"
echo "formatting: ${#files[@]} files as .clang-format says"
