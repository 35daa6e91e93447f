#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the whole test suite: the
# release build's tests (GUI tests on a virtual display when there is no screen), the audio
# thread under RealtimeSanitizer, then the suite again under ThreadSanitizer and under
# AddressSanitizer + UndefinedBehaviorSanitizer, and a minute of fuzzing; it also builds the
# Debian package (tools/package.sh).
# Exits non-zero on any failure, and when a suite finds no tests to run.
#
#   tools/test.sh            the whole suite, as CI runs it
#   tools/test.sh --quick    the release build's tests and the RealtimeSanitizer check only
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
quick=0

case "${1:-}" in
    "") ;;
    --quick) quick=1 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "test: unknown argument $1 (try --help)" >&2; exit 2 ;;
esac

"$root/tools/setup.sh"
source "$root/tools/build-folders.sh"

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

run_suite() {
    local dir="$1"; shift
    "$root/tools/with-display.sh" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "$@"
}

stage "release build and tests"
# The RealtimeSanitizer test is built in the same folder; it runs in a stage of its own below.
configure_release_build "$root/build"
cmake --build "$root/build" -j "$jobs"
run_suite "$root/build" -LE rtsan

stage "RealtimeSanitizer"
# The one test links clang-19's rtsan runtime and marks its audio thread: a blocking or
# allocating call there aborts it.
rtsan="$root/build"
if ! ctest --test-dir "$rtsan" -L rtsan --output-on-failure --no-tests=error >"$rtsan/rtsan.log" 2>&1; then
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

if [ "$quick" -eq 1 ]; then
    stage ""
    echo "== the release tests and the RealtimeSanitizer check passed in $SECONDS s (--quick: no package, sanitizer suites or fuzzing)"
    exit 0
fi

stage "Debian package"
# Cheap after the release build: ccache has all but the plug-ins' link-time optimised objects.
"$root/tools/package.sh" "$root/build-package/out"

stage "ThreadSanitizer"
configure_tsan_build "$root/build-tsan"
cmake --build "$root/build-tsan" -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_suite "$root/build-tsan" -L sanitize

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
# clang-19, so the fuzzers below are built in the same folder on the same compile of JUCE.
configure_asan_build "$root/build-asan"
cmake --build "$root/build-asan" -j "$jobs"
UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 suppressions=$root/tools/sanitizers/ubsan.supp" \
    run_suite "$root/build-asan" -L sanitize

stage "fuzzing"
QM_FUZZ_BUILD="$root/build-asan" "$root/tools/fuzz.sh" --ci

stage ""
echo "== all tests passed in $SECONDS s"
