#!/usr/bin/env bash
# Builds the libFuzzer target (clang-19, AddressSanitizer + UndefinedBehaviorSanitizer, JUCE
# instrumented too) in build-fuzz and fuzzes the host state, clipboard and preset readers.
#
#   tools/fuzz.sh            fuzz for QM_FUZZ_SECONDS (default 600) with a corpus kept in
#                            build-fuzz/corpus; extra arguments go to libFuzzer
#   tools/fuzz.sh --ci       about a minute from the seed corpus; non-zero exit on a finding
#
# Findings are written to build-fuzz/artifacts/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seeds="$root/tests/fuzz/corpus"
mode="long"

if [ "${1:-}" = "--ci" ]; then
    mode="ci"
    shift
fi

CC=clang-19 CXX=clang++-19 cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_BUILD_PLUGIN=OFF -DQM_BUILD_BENCH=OFF -DQM_BUILD_TOOLS=OFF \
    -DQM_SANITIZE=address -DQM_BUILD_FUZZ=ON \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" --target qm_state_fuzzer -j "$(nproc)"

fuzzer="$build/tests/fuzz/qm_state_fuzzer"
mkdir -p "$build/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

options=(-dict="$root/tests/fuzz/xml.dict" -max_len=65536 -timeout=20 -rss_limit_mb=4096
         -artifact_prefix="$build/artifacts/" -print_final_stats=1)

if [ "$mode" = "ci" ]; then
    # New inputs go to a scratch folder; the committed seeds stay as they are.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    "$fuzzer" "${options[@]}" -max_total_time=60 "$scratch" "$seeds" "$@"
else
    mkdir -p "$build/corpus"
    "$fuzzer" "${options[@]}" -max_total_time="${QM_FUZZ_SECONDS:-600}" "$build/corpus" "$seeds" "$@"
fi
