#!/usr/bin/env bash
# Windows and commands observe the core through its signals and change it
# through its commands; they never reach into the lower layers' shared state.
# This check fails on every window, menu or command file that names such
# state in code (comments aside), and on every window or command file that
# names a module's kept settings (the core's owners of those values have the
# getters, commands and signals). There are no exceptions.
# Usage: check-window-globals.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
# Every folder that holds windows, their controls, menus or commands.
folders=(src/windows src/app/commands src/app/shell src/app/info_windows src/platform src/visual
    src/controls src/undo src/timectl)
pattern='\b(Globals|MoodSound|VolumeControl|Mood)::'
# The windows', time controls' and commands' own folders and the update
# check: no module's kept settings either (a window's own *WindowSettings
# stay its own). The platform and undo folders hold the zoom, recolouring and
# undo modules themselves.
settingsFolders=(src/windows src/app/commands src/app/shell src/app/info_windows src/visual src/controls
    src/timectl src/app/update)
settingsPattern='\b(SleepWakeSettings|ComputerSleepSettings|RecordingSettings|UndoSettings|PictureListSettings|WindowZoomSettings|ScheduleSettings|UpdateCheckSettings|ListColourSettings|SoundSwitches|NoteWindows|sleepWake|sleepWakeComputer)::'

cd "$root"
status=0
for folder in "${folders[@]}" "${settingsFolders[@]}"; do
    if [ ! -e "$folder" ]; then
        echo "$folder is missing: the check's folder list is out of date" >&2
        status=1
    fi
done

# One pass over all files (a process per file took seconds). Line comments are
# dropped first: a comment may name the old home of a value. Prints
# "file:line: text" for every offending line.
source "$(dirname "${BASH_SOURCE[0]}")/lint-lib.sh"

report_found "these window, menu or command files name lower-layer state directly:" \
    "$(offenders "$pattern" "${folders[@]}")"
report_found "these window or command files name a module's kept settings (use the core's owner):" \
    "$(offenders "$settingsPattern" "${settingsFolders[@]}")"
[ $status -eq 0 ] && echo "no window, menu or command file names lower-layer state"
exit $status
