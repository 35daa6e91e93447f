#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-19, AddressSanitizer + UndefinedBehaviorSanitizer, JUCE
# instrumented too; see tools/build-folders.sh) and fuzzes, side by side, the host state, clipboard
# and preset readers (state) and the news reply reader (news).
#
#   tools/fuzz.sh            fuzz for QM_FUZZ_SECONDS (default 600) each, with corpora kept in
#                            build-asan/corpus (state) and build-asan/news-corpus (news); extra
#                            arguments go to libFuzzer
#   tools/fuzz.sh --ci       about a minute from the seed corpora; non-zero exit on a finding
#
# The build folder is build-asan, the one tools/test.sh runs the AddressSanitizer suite in, or
# QM_FUZZ_BUILD when set. Findings are written to its artifacts/ folder, each fuzzer's output to
# logs/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QM_FUZZ_BUILD:-$root/build-asan}"
mode="long"

if [ "${1:-}" = "--ci" ]; then
    mode="ci"
    shift
fi

source "$root/tools/build-folders.sh"
configure_asan_build "$build"
cmake --build "$build" --target qm_state_fuzzer qm_news_fuzzer -j "$(nproc)"

mkdir -p "$build/artifacts" "$build/logs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [ "$mode" = "ci" ]; then
    # New inputs go to a scratch folder; the committed seeds stay as they are.
    seconds=60
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
else
    seconds="${QM_FUZZ_SECONDS:-600}"
fi

# fuzz NAME SEEDS DICTIONARY CORPUS [libFuzzer arguments...]: starts one fuzzer in the
# background ($! names it).
fuzz() {
    local name="$1" seeds="$2" dictionary="$3" corpus="$4"
    shift 4
    mkdir -p "$corpus"
    "$build/tests/fuzz/qm_${name}_fuzzer" -dict="$dictionary" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 -max_total_time="$seconds" \
        "$corpus" "$seeds" "$@" >"$build/logs/$name.log" 2>&1 &
}

corpus_of() {
    if [ "$mode" = "ci" ]; then echo "$scratch/$1"; else echo "$2"; fi
}

# Both at once: the machine has two cores, and the news reader is quick to cover.
fuzz state "$root/tests/fuzz/corpus" "$root/tests/fuzz/xml.dict" "$(corpus_of state "$build/corpus")" "$@"
state_pid=$!
fuzz news "$root/tests/fuzz/news-corpus" "$root/tests/fuzz/news.dict" "$(corpus_of news "$build/news-corpus")" "$@"
news_pid=$!

failed=0

for name in state news; do
    pid_variable="${name}_pid"

    if wait "${!pid_variable}"; then
        echo "== $name fuzzer: no findings"
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb):' "$build/logs/$name.log" || true
    else
        echo "== $name fuzzer: FINDING (inputs in $build/artifacts/)"
        cat "$build/logs/$name.log"
        failed=1
    fi
done

exit "$failed"
