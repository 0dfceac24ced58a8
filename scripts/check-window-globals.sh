#!/usr/bin/env bash
# Windows and commands observe the core through its signals and change it
# through its commands; they never reach into the lower layers' shared state.
# This check fails on every window, menu or command file that names such
# state in code (comments aside). There are no exceptions.
# Usage: check-window-globals.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
# Every folder that holds windows, their controls, menus or commands.
folders=(src/windows src/app/commands src/app/shell src/app/info_windows src/platform src/visual
    src/controls src/undo src/timectl)
pattern='\b(Globals|MoodSound|VolumeControl|Mood)::'

cd "$root"
status=0
for folder in "${folders[@]}"; do
    if [ ! -d "$folder" ]; then
        echo "$folder is missing: the check's folder list is out of date" >&2
        status=1
        continue
    fi
    # One grep over the whole folder finds the files that name such state at
    # all (a few at most); only those are read again without their comments.
    while read -r file; do
        # Line comments are dropped first: a comment may name the old home of a value.
        if sed -e 's#//.*$##' "$file" | grep -qE "$pattern"; then
            echo "$file names lower-layer state directly:" >&2
            sed -e 's#//.*$##' "$file" | grep -nE "$pattern" | head -5 >&2
            status=1
        fi
    done < <(grep -rlE --include='*.h' --include='*.cpp' "$pattern" "$folder" | sort || true)
done
[ $status -eq 0 ] && echo "no window, menu or command file names lower-layer state"
exit $status
