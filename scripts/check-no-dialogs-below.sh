#!/usr/bin/env bash
# The layers below the windows return outcomes and tell what happened; a
# window or the program shows the message. This check fails on every file of
# the given folders that names a widget type or shows a message itself (the
# asker's Ask::, myMsg's boxes and sheets), in code (comments aside).
# There are no exceptions.
# Usage: check-no-dialogs-below.sh <source root> <folder>...
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 <source root> <folder>..." >&2
    exit 2
fi
root=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/lint-lib.sh"
pattern='\b(QWidget|QDialog|QMainWindow|QMessageBox)\b|\bAsk::|\bmyMsg::(Box|Sheet|Tell)\b'

cd "$root"
status=0
dirs=()
for folder in "$@"; do
    if [ ! -d "$folder" ]; then
        echo "$folder is missing: the check's folder list is out of date" >&2
        status=1
    else
        dirs+=("$folder")
    fi
done
[ ${#dirs[@]} -eq 0 ] && exit 1

# Line comments are dropped first, so a comment may say where a message is
# shown.
report_found "these files below the windows name a widget or show a message themselves:" \
    "$(offenders "$pattern" "${dirs[@]}")"
[ $status -eq 0 ] && echo "no widget and no message shown in: $*"
exit $status
