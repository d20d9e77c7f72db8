#!/bin/sh
# Builds the shader-format reader's libFuzzer target with clang and runs it for a while from the
# saved inputs: scripts/fuzz-isf.sh [SECONDS]. Needs build/lib/libkelpin-platform.so.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$root/build/fuzz"
mkdir -p "$out/corpus"
# Compiled a file at a time so that the compiler cache, where there is one, can keep them.
cxx=clang++
if command -v ccache >/dev/null 2>&1; then
  cxx="ccache clang++"
fi
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
objects=""
for source in tests/fuzz/ISFParserFuzz.cpp module/ISF/ISFParser.cpp module/framework/Errors.cpp; do
  object="$out/$(basename "$source" .cpp).o"
  # shellcheck disable=SC2086
  $cxx $flags -DBOOST_STACKTRACE_LINK -DGLM_FORCE_CTOR_INIT -I"$root/module" -I"$root/platform" \
    -c "$root/$source" -o "$object"
  objects="$objects $object"
done
# shellcheck disable=SC2086
clang++ $flags $objects -L"$root/build/lib" -Wl,-rpath,"$root/build/lib" -lkelpin-platform -lfmt -lglog \
  -o "$out/kelpin-isf-fuzz"
ASAN_OPTIONS=detect_leaks=0 "$out/kelpin-isf-fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -max_len=65536 -artifact_prefix="$out/" "$out/corpus" "$root/tests/fuzz/corpus"
