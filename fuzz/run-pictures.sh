#!/bin/sh
# Builds the picture walk's libFuzzer target with clang, the address and
# undefined-behaviour sanitizers on all of our code, in build-fuzz-smoke/,
# and runs it from the smallest whole TIFF, JPEG and PNG. Not part of the
# default build or CI.
#   fuzz/run-pictures.sh [seconds [libFuzzer options...]]   (default 600 s)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build-fuzz-smoke"
seconds="${1:-600}"
[ $# -gt 0 ] && shift
# The fuzz build is the one `make fuzz-smoke` configures (clang, ASan, UBSan).
make -C "$here" --no-print-directory build-fuzz-smoke/build.ninja >/dev/null
cmake --build "$out" --target picture_extent_fuzzer

mkdir -p "$out/pictures-corpus" "$out/pictures-findings"
"$here/fuzz/picture_seeds.sh" "$out/pictures-corpus"
# Markers, chunk types, byte orders, and the tags of the strips and tiles
# (offsets and byte counts) in both orders.
printf '"\\xFF\\xD8"\n"\\xFF\\xD9"\n"\\xFF\\xDA"\n"\\xFF\\x00"\n"\\xFF\\xD0"\n"IHDR"\n"IEND"\n"IDAT"\n"II*\\x00"\n"MM\\x00*"\n"II+\\x00\\x08\\x00\\x00\\x00"\n"\\x11\\x01"\n"\\x17\\x01"\n"\\x44\\x01"\n"\\x45\\x01"\n"\\x01\\x11"\n"\\x01\\x17"\n"\\xFF\\xFF\\xFF\\x7F"\n' \
  > "$out/pictures.dict"

cd "$out/pictures-findings"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/fuzz/picture_extent_fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -malloc_limit_mb=64 \
  -timeout=10 -dict="$out/pictures.dict" "$@" "$out/pictures-corpus"
