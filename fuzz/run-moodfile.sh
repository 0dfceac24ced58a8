#!/bin/sh
# Builds the mood-file reader's libFuzzer target with clang, the address and
# undefined-behaviour sanitizers on all of our code, in build-fuzz-smoke/, and runs
# it seeded with the test fixtures. Not part of the default build or CI.
#   fuzz/run-moodfile.sh [seconds [libFuzzer options...]]   (default 600 s)
#   e.g. fuzz/run-moodfile.sh 600 -fork=4
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build-fuzz-smoke"
seconds="${1:-600}"
[ $# -gt 0 ] && shift
# The fuzz build is the one `make fuzz-smoke` configures (clang, ASan, UBSan).
make -C "$here" --no-print-directory build-fuzz-smoke/build.ninja >/dev/null
cmake --build "$out" --target moodfile_fuzzer

mkdir -p "$out/moodfile-corpus" "$out/moodfile-findings"
cp "$here"/tests/moodfile/fixtures/* "$out/moodfile-corpus/"
printf '"-MoreData-"\n"1.3"\n"1.29"\n"1.09"\n"1.0"\n"81"\n"-1"\n"2147483648"\n"123456789012[no file]"\n' \
  > "$out/moodfile.dict"

cd "$out/moodfile-findings"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/fuzz/moodfile_fuzzer" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=2048 -timeout=10 -len_control=0 \
  -dict="$out/moodfile.dict" "$@" "$out/moodfile-corpus"
