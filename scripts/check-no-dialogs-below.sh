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

# One pass over all files; line comments are dropped first, so a comment may
# say where a message is shown.
found=$(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
    | xargs -0 -r perl -ne 'BEGIN { $p = shift @ARGV } my $l = $_; $l =~ s{//.*$}{}; print "$ARGV:$.: $_" if $l =~ /$p/; close ARGV if eof' "$pattern")
if [ -n "$found" ]; then
    echo "these files below the windows name a widget or show a message themselves:" >&2
    echo "$found" >&2
    status=1
fi
[ $status -eq 0 ] && echo "no widget and no message shown in: $*"
exit $status
