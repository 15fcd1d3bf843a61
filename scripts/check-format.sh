#!/usr/bin/env bash
# Checks that every C++ source and header of the project is formatted as
# .clang-format says; lists the files that are not and fails if there are any.
# Build folders and other ignored files are not looked at.
#   scripts/check-format.sh          (CLANG_FORMAT=... picks another binary)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
cd "$root"

# The style is that of clang-format 14, as Debian 12 ships it; other versions
# format some constructs differently.
clang_format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}
version=$("$clang_format" --version)
case "$version" in
  *"version 14."*) ;;
  *) echo "warning: $version; the tree's style is clang-format 14's" >&2 ;;
esac

# In a git checkout: the tracked files and new ones not ignored (build folders
# are); elsewhere every file below the root outside build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . \( -path './build*' -o -path './.git' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi

unformatted=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue  # deleted but not yet committed
  "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done

if [ ${#unformatted[@]} -ne 0 ]; then
  echo "Not formatted as .clang-format says (fix with: $clang_format -i FILE...):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
