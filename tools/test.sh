#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the whole test suite: the
# release build's tests (GUI tests on a virtual display when there is no screen), the audio
# thread under RealtimeSanitizer, then the suite again under ThreadSanitizer and under
# AddressSanitizer + UndefinedBehaviorSanitizer.
# Exits non-zero on any failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/tools/setup.sh"

# Each stage says how long it took, so a slow CI run shows where the time goes.
stage_name=""
stage_start=$SECONDS
stage() {
    if [ -n "$stage_name" ]; then
        echo "== $stage_name took $((SECONDS - stage_start)) s"
    fi
    stage_name="$1"
    stage_start=$SECONDS
    [ -z "$stage_name" ] || echo "== $stage_name"
}

configure_and_build() {
    local dir="$1"; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

run_suite() {
    local dir="$1"; shift
    "$root/tools/with-display.sh" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

stage "release build and tests"
# The RealtimeSanitizer test is built with the release flags in the same folder, so JUCE and
# the engine compile once for both; it runs in a stage of its own below.
configure_and_build "$root/build" -DCMAKE_BUILD_TYPE=Release -DQM_RTSAN=ON
run_suite "$root/build" -LE rtsan

stage "RealtimeSanitizer"
# The one test links clang-19's rtsan runtime and marks its audio thread: a blocking or
# allocating call there aborts it.
rtsan="$root/build"
if ! ctest --test-dir "$rtsan" -L rtsan --output-on-failure >"$rtsan/rtsan.log" 2>&1; then
    # The runtime reports frames as module offsets: name the functions.
    while IFS= read -r line; do
        printf '%s\n' "$line"
        if [[ "$line" =~ \((/[^+]+)\+(0x[0-9a-f]+)\) ]]; then
            printf '        %s\n' "$(addr2line -Cfip -e "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 2>/dev/null)"
        fi
    done <"$rtsan/rtsan.log"
    exit 1
fi
tail -n 3 "$rtsan/rtsan.log"

sanitizer_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_PLUGIN=OFF -DQM_BUILD_BENCH=OFF)

stage "ThreadSanitizer"
configure_and_build "$root/build-tsan" "${sanitizer_options[@]}" -DQM_SANITIZE=thread
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_suite "$root/build-tsan" -L sanitize

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
# clang-19, so the fuzzers below are built in the same folder on the same compile of JUCE.
source "$root/tools/asan-build.sh"
configure_asan_build "$root/build-asan"
cmake --build "$root/build-asan" -j "$jobs"
UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 suppressions=$root/tools/sanitizers/ubsan.supp" \
    run_suite "$root/build-asan" -L sanitize

stage "fuzzing"
QM_FUZZ_BUILD="$root/build-asan" "$root/tools/fuzz.sh" --ci

stage ""
echo "== all tests passed in $SECONDS s"
