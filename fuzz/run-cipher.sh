#!/bin/sh
# Builds the cipher's libFuzzer target with clang, the address and
# undefined-behaviour sanitizers on all of our code, in build-fuzz-smoke/,
# and runs it. Not part of the default build or CI.
#   fuzz/run-cipher.sh [seconds [libFuzzer options...]]   (default 600 s)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build-fuzz-smoke"
seconds="${1:-600}"
[ $# -gt 0 ] && shift
# The fuzz build is the one `make fuzz-smoke` configures (clang, ASan, UBSan).
make -C "$here" --no-print-directory build-fuzz-smoke/build.ninja >/dev/null
cmake --build "$out" --target cipher_fuzzer

mkdir -p "$out/cipher-corpus" "$out/cipher-findings"
# Seeds: a stored text, a damaged one, hexadecimal and a vector.
printf '\000r3nWLLpMGhg5vT-o38rMqA**' > "$out/cipher-corpus/text-form"
printf '\000abcde' > "$out/cipher-corpus/too-short"
printf '\0010123456789ABCDEF\n0123456789ABCDEF' > "$out/cipher-corpus/hex"
printf '\012fedcba9876543210' > "$out/cipher-corpus/vector"
printf '"="\n"*"\n"_"\n"-"\n"\\x0D\\x0A"\n"0123456789ABCDEF"\n' > "$out/cipher.dict"

cd "$out/cipher-findings"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/fuzz/cipher_fuzzer" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
  -dict="$out/cipher.dict" "$@" "$out/cipher-corpus"
