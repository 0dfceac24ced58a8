#!/usr/bin/env bash
# main() sets up the process (stop signals, the application, one instance
# per user, the desktop's services), makes the program and the object that
# puts its windows together (src/app/assembly/program_windows.h), starts it,
# runs the event loop and closes it. How one window reaches another is the
# assembly's, not main()'s: this check fails when main() in src/app/main.cpp
# holds a lambda or a connection, or grows past 80 lines.
# Comments aside. There are no exceptions.
# Usage: check-main-assembly.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
main=src/app/main.cpp
if [ ! -e "$main" ] || ! grep -q '^int main(' "$main"; then
    echo "$main holds no main(): the check is out of date" >&2
    exit 1
fi
status=0
# The body: from "int main(" to the first closing brace at the line's start.
body=$(perl -ne '
    $in = 1 if /^int main\(/;
    next unless $in;
    print "$.: $_";
    exit if /^\}/;
' "$main")
lines=$(wc -l <<<"$body")
if [ "$lines" -gt 80 ]; then
    echo "main() runs to $lines lines (at most 80): what it sets up belongs in a function, the windows in the assembly" >&2
    status=1
fi
found=$(perl -ne '
    my $l = $_;
    $l =~ s{//.*$}{};
    print if $l =~ /\[[^\[\]]*\]\s*(\(|\{|mutable\b|->)/ || $l =~ /\bconnect\s*\(/;
' <<<"$body")
if [ -n "$found" ]; then
    echo "main() wires the program itself (put it in the assembly, src/app/assembly/program_windows.cpp):" >&2
    echo "$found" | sed "s|^|$main:|" >&2
    status=1
fi
[ $status -eq 0 ] && echo "main() sets up the process and leaves the wiring to the assembly ($lines lines)"
exit $status
