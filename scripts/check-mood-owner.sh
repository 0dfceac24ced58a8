#!/usr/bin/env bash
# The mood table has one owner, MoodStore (src/core/mood_store.*): above the
# mood model it is the table's one writer and the one announcer of its
# changes. Below the core, the mood file's reader and import, the
# preferences' reader and the engine hand what they read or change to the
# table's owner (Mood::tableOwner(), model/mood_table.h), which MoodStore is
# in the program; so does the program's start (the built-in moods, the
# playing mood's place in the mood timer's list). This check fails when
# - a signal of MoodStore does not end in QPrivateSignal (which lets the
#   compiler refuse an emit from any other class);
# - a file of src/core (other than mood_store.cpp), src/moodfile, src/state,
#   src/engine or src/app writes the mood table (its rows, names, soundfile lists,
#   remembered soundfile settings, themes, the mood timer's list, the
#   current mood and rows): an assignment, ++/-- or a changing call on it, a
#   reference to it that is not const, a part of it passed whole to a call
#   (which may change it), or a call of the model's operations that write
#   the installed table (Mood::ReDimSettings, InitMoods, Setup, Copy,
#   CopyPlusSoundfiles, AddaMood, InitThemes, check4newMoods, installTable,
#   changeInstalled). A loader builds a Mood::TableValues and hands it over
#   (Mood::tableOwner().replaceTable); the engine hands over the playing mood
#   and its levels (setPlayingMood, setPlayingRow, setValue).
# (That the model and the core ask the user nothing is check-no-dialogs-below.sh's.)
# Comments aside. There are no exceptions.
# Usage: check-mood-owner.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
status=0
store=src/core/mood_store.h
folders=(src/core src/moodfile src/state src/engine src/app)
for f in "$store" src/core/mood_store.cpp src/model/mood_table.h "${folders[@]}"; do
    if [ ! -e "$f" ]; then
        echo "$f is missing: the check's file list is out of date" >&2
        status=1
    fi
done
[ $status -eq 0 ] || exit $status

# The signal declarations: from Q_SIGNALS: to the next access label.
found=$(perl -ne '
    $in = 1, next if /^\s*Q_SIGNALS:/;
    $in = 0 if /^\s*(public|protected|private)\b.*:/;
    next unless $in;
    s{//.*$}{};
    print "$ARGV:$.: $_" if /\bvoid\s+\w+\s*\(/ && !/QPrivateSignal\s*\)\s*;/;
' "$store")
if [ -n "$found" ]; then
    echo "these MoodStore signals can be emitted by other classes (end them in QPrivateSignal):" >&2
    echo "$found" >&2
    status=1
fi
if ! grep -q 'Q_SIGNALS:' "$store"; then
    echo "$store declares no signals: the check is out of date" >&2
    status=1
fi

source "$(dirname "${BASH_SOURCE[0]}")/lint-lib.sh"

table='Mood::(Set|SetTemp|Name|NameTemp|SoundFileList|SaveSoundFileList|SoundfileSettings|CurrentSoundfileRow|ThemeRef|ThemeName|NumMoods|NumThemes|ThemeNum|UserMoodNums|NumUserMoods|UserMoodIndex|HighlightedRow|currentMoodRow|Num)\b'
# The parts of the table a call can take whole, by a reference it may change.
whole='Mood::(Set|SetTemp|Name|NameTemp|SoundFileList|SaveSoundFileList|SoundfileSettings|CurrentSoundfileRow|ThemeRef|ThemeName|UserMoodNums)'
# The model's operations that write the installed table.
writers='Mood::(ReDimSettings|InitMoods|Setup|Copy|CopyPlusSoundfiles|AddaMood|InitThemes|check4newMoods|installTable|changeInstalled)\s*\('
# The table named, then (after an index) an assignment, an increment or a
# call that changes it; or bound to a reference that is not const; or passed
# whole to a call; or one of the model's writing operations called.
write="${table}\\s*(\\[[^]]*\\]|\\([^;]*?\\))?\\s*(=(?!=)|\\+=|-=|\\+\\+|--|\\.(redim|resize|insert|removeAt|append|push_back|erase|clear|swap|fill|assign)\\b)|(\\+\\+|--)\\s*${table}|^(?!.*\\bconst\\b).*&\\s*\\w+\\s*=\\s*${table}\\s*;|[(,]\\s*${whole}\\s*[,)]|${writers}"
found=$(offenders "$write" "${folders[@]}" | grep -v '^src/core/mood_store\.cpp:' || true)
report_found "these files write the mood table (hand it to its owner, MoodStore or Mood::tableOwner()):" "$found"

[ $status -eq 0 ] && echo "MoodStore alone writes and announces the mood table"
exit $status
