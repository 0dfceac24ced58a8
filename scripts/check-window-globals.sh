#!/usr/bin/env bash
# Windows and commands observe the core through its signals and change it
# through its commands; they never reach into the lower layers' shared state.
# This check lists every window or command file that names such state in code
# (comments aside) and fails when one is not on the allow-list of files still
# being moved over. Usage: check-window-globals.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
allowed="$root/scripts/window-globals-allowed.txt"
folders=(src/windows src/app/commands src/platform/menus src/visual src/controls src/undo)
pattern='\b(Globals|MoodSound|VolumeControl|Mood)::'

cd "$root"
offending=$(for folder in "${folders[@]}"; do
    [ -d "$folder" ] && find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \)
done | sort | while read -r file; do
    # Line comments are dropped first: a comment may name the old home of a value.
    if sed -e 's#//.*$##' "$file" | grep -E "$pattern" >/dev/null; then
        echo "$file"
    fi
done)

list=$(grep -Ev '^[[:space:]]*(#|$)' "$allowed" 2>/dev/null | sort || true)
status=0
for file in $offending; do
    if ! grep -qxF "$file" <<<"$list"; then
        echo "$file names lower-layer state directly:" >&2
        sed -e 's#//.*$##' "$file" | grep -nE "$pattern" | head -5 >&2
        status=1
    fi
done
# Files that no longer offend may leave the list; that alone fails nothing.
for file in $list; do
    grep -qxF "$file" <<<"$offending" || echo "note: $file no longer offends; it can leave $allowed"
done
[ $status -eq 0 ] && echo "no window or command file outside the allow-list names lower-layer state"
exit $status
