#!/bin/sh
# Builds the mood-file reader's libFuzzer target with clang, the address and
# undefined-behaviour sanitizers on all of our code, in build-fuzz/, and runs
# it seeded with the test fixtures. Not part of the default build or CI.
#   fuzz/run-moodfile.sh [seconds [libFuzzer options...]]   (default 600 s)
#   e.g. fuzz/run-moodfile.sh 600 -fork=4
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build-fuzz"
seconds="${1:-600}"
[ $# -gt 0 ] && shift
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
  -DGLIMWAVER_FUZZ=ON -DGLIMWAVER_BUILD_TESTS=OFF -DGLIMWAVER_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target moodfile_fuzzer

mkdir -p "$out/corpus" "$out/findings"
cp "$here"/tests/moodfile/fixtures/* "$out/corpus/"
printf '"-MoreData-"\n"1.3"\n"1.29"\n"1.09"\n"1.0"\n"81"\n"-1"\n"2147483648"\n"123456789012[no file]"\n' \
  > "$out/moodfile.dict"

cd "$out/findings"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/fuzz/moodfile_fuzzer" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=2048 -timeout=10 -len_control=0 \
  -dict="$out/moodfile.dict" "$@" "$out/corpus"
