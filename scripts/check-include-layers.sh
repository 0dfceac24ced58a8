#!/usr/bin/env bash
# Lower layers never include higher ones. Each top-level folder of src/ has
# its layer (docs/architecture.md's table, lowest first); a file may include
# headers of its own layer and of the layers below it, never of a layer above.
# Only #include "folder/..." lines of our own headers count, comments aside.
# The finer rules inside a layer (engine/audio, the Widgets sub-folders) are
# kept by each folder's CMakeLists.txt, which names the libraries it links.
# There are no exceptions.
# Usage: check-include-layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# folder=layer
layers='services=1 model=2 engine=3 state=4 moodfile=5 sleepwake=5 recording=5 pictures=5 timers=6
core=7 controls=8 undo=8 platform=8 timectl=11 visual=12 windows=13 app=14'

status=0
for folder in src/*/; do
    name=$(basename "$folder")
    if ! grep -qw "$name=[0-9]*" <<<"$layers"; then
        echo "src/$name has no layer: the check's table is out of date" >&2
        status=1
    fi
done

found=$(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
    | xargs -0 -r perl -e '
        my %layer = map { split /=/ } split /\s+/, shift @ARGV;
        for my $file (@ARGV) {
            my ($own) = $file =~ m{^src/([^/]+)/} or next;
            open my $fh, "<", $file or die "$file: $!";
            while (my $line = <$fh>) {
                next unless $line =~ m{^\s*#\s*include\s*"([^/"]+)/};
                my $used = $1;
                next unless exists $layer{$used} && exists $layer{$own};
                print "$file:$.: $line" if $layer{$used} > $layer{$own};
            }
        }' "$layers")
if [ -n "$found" ]; then
    echo "these files include a header of a layer above their own:" >&2
    echo "$found" >&2
    status=1
fi
[ $status -eq 0 ] && echo "no file includes a header of a layer above its own"
exit $status
