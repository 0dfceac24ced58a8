#!/usr/bin/env bash
# A unity batch (cmake/GwUnity.cmake) compiles several files as one. Two of
# its files defining a file-local function (static, or in an anonymous
# namespace) of the same name compile when the parameters differ, and a call
# in one file may then pick the other file's function without a word. This
# lists, for every batch of a build folder, the file-local function names
# that two of its files define; any such name fails the check.
# Usage: check-unity-file-locals.sh <source root> <build folder>
set -euo pipefail
root=${1:?source root}
build=${2:?build folder}
command -v ctags >/dev/null || { echo "ctags (universal-ctags) is needed" >&2; exit 2; }

batches=$(find "$build" -path '*/gw_unity/*' -name 'unity_*.cpp' | sort)
[ -n "$batches" ] || { echo "no unity batches in $build"; exit 0; }
# "batch file" for every file of every batch: the files of the source tree
# (a batch also takes in its target's moc output, which defines no function
# of its own outside the classes).
members=$(for batch in $batches; do
    sed -nE "s#^\#include \"([^\"]+)\"\$#${batch#"$build"/} \1#p" "$batch"
done | awk '$2 != "mocs_compilation.cpp"')
# "file name" for every function a file defines that no other file can see
# (names in capitals are macros that ctags takes for functions: TEST_F).
locals=$(cd "$root" && echo "$members" | awk '{ print $2 }' | sort -u |
    ctags -L - --languages=C++ --language-force=C++ --c++-kinds=f --fields-C++=+{properties} \
        -x --_xformat='%F|%N|%{scope}|%{scopeKind}|%{C++.properties}' -f - |
    awk -F'|' '$2 !~ /^__anon/ && $2 !~ /^[A-Z][A-Z0-9_]*$/ && $4 != "class" && $4 != "struct" && $4 != "union" &&
        ($3 ~ /(^|::)__anon/ || $5 ~ /(^|,)static(,|$)/) { print $1, $2 }' | sort -u)

hits=$(awk 'NR == FNR { names[$1] = names[$1] " " $2; next }
    { split(names[$2], list, " "); for (i in list) print $1, list[i], $2 }' \
        <(echo "$locals") <(echo "$members") |
    awk '{ key = $1 " " $2; if (!seen[key " " $3]++) { files[key] = files[key] " " $3; count[key]++ } }
        END { for (key in count) if (count[key] > 1) print key ":" files[key] }' | sort)
if [ -n "$hits" ]; then
    echo "file-local functions of the same name in two files of one unity batch" >&2
    echo "(batch, name: files); rename one of them:" >&2
    echo "$hits" | sed 's/^/  /' >&2
    exit 1
fi
echo "no file-local function name repeats within a batch ($(echo "$batches" | wc -l) batches)"
