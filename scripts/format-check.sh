#!/usr/bin/env bash
# Fails when a C++ file of the tree (tracked, or new and not ignored) is not laid out as .clang-format
# says. `clang-format -i --style=file FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."

FILES=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r f; do
        [ -f "$f" ] && FILES+=("$f")
    done < <({ git ls-files -- '*.cpp' '*.h' '*.cxx' '*.c' '*.hpp'
               git ls-files --others --exclude-standard -- '*.cpp' '*.h' '*.cxx' '*.c' '*.hpp'; } | sort -u)
else
    while IFS= read -r f; do
        FILES+=("$f")
    done < <(find . \( -path ./build -o -path './build-*' -o -name node_modules \) -prune -o \
                  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cxx' -o -name '*.c' -o -name '*.hpp' \) -print | sort)
fi

echo "format-check: ${#FILES[@]} C++ files"
clang-format --dry-run -Werror --style=file "${FILES[@]}"
