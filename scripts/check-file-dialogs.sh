#!/usr/bin/env bash
# Every file dialog the program opens is a ProgramFileDialog, which closes
# the pop-ups over it (its file-name suggestions) before it acts on being
# accepted: Qt's own QFileDialog, made or run directly, can close with its
# suggestions still open, and the window behind it then gets the keyboard
# without Qt knowing. This check fails on every file of the sources that
# makes a QFileDialog (a variable, new, a static get...() call), in code
# (comments aside), but the one that defines ProgramFileDialog.
# Usage: check-file-dialogs.sh <source root>
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 <source root>" >&2
    exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/lint-lib.sh"
cd "$1"
status=0
found=$(offenders '\bnew\s+QFileDialog\b|\bQFileDialog\s+\w+\s*[({;]|\bQFileDialog::get\w+\s*\(' src \
    | grep -v '^src/platform/files/program_file_dialog\.\(h\|cpp\):' || true)
report_found "these files open Qt's file dialog themselves, not a ProgramFileDialog:" "$found"
[ $status -eq 0 ] && echo "every file dialog is a ProgramFileDialog"
exit $status
