#!/usr/bin/env bash
# The engine's host interface (EngineHost) is the engine's events and nothing
# else: what the engine needs from the layers above is a value it is given or
# an interface it is handed, and what it does is its own command. This check
# fails when the class declares more than 12 virtual methods (its destructor
# aside), so a question or a command does not creep back in as one more call.
# Usage: check-engine-host.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
header="$root/src/engine/engine_host.h"
limit=12
if [ ! -f "$header" ]; then
    echo "$header is missing: the check is out of date" >&2
    exit 1
fi
# The class body, from its opening line to the first line that closes it;
# comments dropped, then every declaration that says virtual, destructor aside.
count=$(perl -ne '
    BEGIN { $in = 0 }
    if (/^class EngineHost\b/) { $in = 1; next }
    next unless $in;
    last if /^};/;
    s{//.*$}{};
    print if /\bvirtual\b/ && !/~EngineHost/;
' "$header" | wc -l)
if [ "$count" -eq 0 ]; then
    echo "no virtual methods found in EngineHost: the check no longer finds the class" >&2
    exit 1
fi
if [ "$count" -gt "$limit" ]; then
    echo "EngineHost declares $count virtual methods; at most $limit events belong there." >&2
    echo "Give the engine a value or an interface, or make it an engine command, instead." >&2
    exit 1
fi
echo "EngineHost: $count of at most $limit events"
