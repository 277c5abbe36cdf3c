#!/usr/bin/env bash
# Fails when a C++ file changed since BASE (committed, staged, unstaged or new) is not formatted as
# .clang-format says. Files changed since then and removed again are skipped. KT_FORMAT_BASE overrides
# the base commit.
set -euo pipefail
cd "$(dirname "$0")/.."
# The last commit before the formatter came in: files untouched since then keep their hand layout.
BASE=${KT_FORMAT_BASE:-607ebd2}

if ! git rev-parse --verify --quiet "$BASE^{commit}" >/dev/null; then
    echo "format-check: no commit $BASE here (not a git checkout?); nothing checked"
    exit 0
fi
FILES=()
while IFS= read -r f; do
    case "$f" in
        *.cpp | *.h | *.cxx | *.c | *.hpp) [ -f "$f" ] && FILES+=("$f") ;;
    esac
done < <({ git diff --name-only "$BASE" --; git ls-files --others --exclude-standard; } | sort -u)

if [ ${#FILES[@]} -eq 0 ]; then
    echo "format-check: no C++ file changed since $BASE"
    exit 0
fi
echo "format-check: ${#FILES[@]} C++ files changed since $BASE"
clang-format --dry-run -Werror --style=file "${FILES[@]}"
