#!/bin/sh
# Builds the preferences reader's and the colour-scheme reader's libFuzzer
# targets with clang, the address and undefined-behaviour sanitizers on all of
# our code, in build-fuzz-smoke/, and runs both side by side, each seeded with
# the test fixtures. Not part of the default build or CI.
#   fuzz/run-prefs.sh [seconds [libFuzzer options...]]   (default 600 s each)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build-fuzz-smoke"
seconds="${1:-600}"
[ $# -gt 0 ] && shift
# The fuzz build is the one `make fuzz-smoke` configures (clang, ASan, UBSan).
make -C "$here" --no-print-directory build-fuzz-smoke/build.ninja >/dev/null
cmake --build "$out" --target prefs_fuzzer scheme_fuzzer

fixtures="$here/tests/state/fixtures"
mkdir -p "$out/prefs-corpus" "$out/scheme-corpus" "$out/prefs-findings" "$out/scheme-findings"
cp "$fixtures"/*.txt "$out/prefs-corpus/"
cp "$fixtures"/*.schm "$out/scheme-corpus/"
printf '"-MoreData-"\n"2"\n"1"\n"0"\n"-1"\n"&h00"\n"#"\n"2147483648"\n"1e300"\n"\\x0D"\n' > "$out/prefs.dict"
printf '"ColorSchemeFileV01"\n"&h00"\n"#"\n"4"\n"-1"\n"2147483647"\n' > "$out/scheme.dict"

run() {
  name=$1
  shift
  cd "$out/$name-findings"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$out/fuzz/${name}_fuzzer" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
    -dict="$out/$name.dict" "$@" "$out/$name-corpus" > "$out/$name.log" 2>&1
}
( run prefs "$@" ) & prefs=$!
( run scheme "$@" ) & scheme=$!
status=0
wait $prefs || status=1
wait $scheme || status=1
tail -n 3 "$out/prefs.log" "$out/scheme.log"
exit $status
