#!/usr/bin/env bash
# Each namespace has one home: it opens in one top-level folder of src/ only,
# so a name like `sleepWake::` always means the same module. A module's
# settings kept lower down (for the preferences' line table) take a name of
# their own (`SleepWakeSettings`), never the module's. A namespace alias
# (`namespace fs = std::filesystem;`) opens nothing, but one alias name never
# stands for two different namespaces.
# Usage: check-namespace-homes.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
# Names that may still open in two folders: none.
allowed=()

# "folder name" for every named namespace opened: `namespace X {`, or
# `namespace X` with its brace on the next line (anonymous ones skipped).
openings=$(grep -rEo --include='*.h' --include='*.cpp' '^[[:space:]]*namespace[[:space:]]+[A-Za-z_][A-Za-z0-9_:]*[[:space:]]*(\{|$)' src |
    sed -E 's#^src/([^/]+)/[^:]*:[[:space:]]*namespace[[:space:]]+([A-Za-z0-9_:]+).*#\1 \2#' | sort -u)
# "name target" for every alias.
aliases=$(grep -rhEo --include='*.h' --include='*.cpp' '^[[:space:]]*namespace[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*[A-Za-z0-9_:]+' src |
    sed -E 's#^[[:space:]]*namespace[[:space:]]+([A-Za-z0-9_]+)[[:space:]]*=[[:space:]]*([A-Za-z0-9_:]+)#\1 \2#' | sed -E 's# ::# #' | sort -u)

status=0
while read -r name; do
    [ -z "$name" ] && continue
    [[ " ${allowed[*]} " == *" $name "* ]] && continue
    echo "namespace $name opens in more than one folder of src/:" >&2
    echo "$openings" | awk -v n="$name" '$2 == n { print "  src/" $1 }' >&2
    grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*namespace[[:space:]]+$name[[:space:]]*(\{|\$)" src | head -6 >&2 || true
    status=1
done < <(echo "$openings" | awk 'NF == 2 { print $2 }' | sort | uniq -d)

while read -r name; do
    [ -z "$name" ] && continue
    echo "namespace alias $name stands for more than one namespace:" >&2
    echo "$aliases" | awk -v n="$name" '$1 == n { print "  " $2 }' >&2
    status=1
done < <(echo "$aliases" | awk 'NF == 2 { print $1 }' | sort | uniq -d)

[ $status -eq 0 ] && echo "every namespace opens in one folder of src/"
exit $status
