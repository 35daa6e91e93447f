# Sourced by the scripts that build (tools/demo.sh, test.sh, fuzz.sh, package.sh and
# window-pictures.sh; each sets $root first): how each of the project's build folders is
# configured. CMake keeps an option in a folder's cache until it is given again, so every
# configure here gives every option the scripts rely on: a folder builds the same whatever
# configured it before, and the scripts can run in any order.

# configure_build DIR [cmake argument...]: the project's defaults, then the arguments given,
# which override them (the last -D of a name wins).
configure_build() {
    local dir="$1"; shift
    cmake -S "$root" -B "$dir" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS= \
        -DQM_BUILD_PLUGIN=ON -DQM_BUILD_TESTS=ON -DQM_BUILD_BENCH=ON -DQM_BUILD_TOOLS=ON \
        -DQM_BUILD_FUZZ=OFF -DQM_RTSAN=OFF -DQM_SANITIZE= -DQM_ENABLE_LTO=OFF \
        "$@" >/dev/null
}

# configure_release_build DIR: the release folder (build/) that tools/test.sh tests and
# tools/demo.sh installs from. The RealtimeSanitizer test is built there too, so JUCE and the
# engine compile once for both.
configure_release_build() {
    configure_build "$1" -DQM_RTSAN=ON
}

# configure_tsan_build DIR: the ThreadSanitizer folder, tests only.
configure_tsan_build() {
    configure_build "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_PLUGIN=OFF -DQM_BUILD_BENCH=OFF \
        -DQM_SANITIZE=thread
}

# configure_asan_build DIR: the one AddressSanitizer + UndefinedBehaviorSanitizer folder, made by
# clang-19 with libFuzzer's coverage instrumentation everywhere, so the test suite and the
# fuzzers (tools/fuzz.sh) share one compile of JUCE. (clang also compiles JUCE under these
# sanitizers about three times faster than gcc.)
configure_asan_build() {
    CC=clang-19 CXX=clang++-19 configure_build "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQM_BUILD_PLUGIN=OFF -DQM_BUILD_BENCH=OFF -DQM_SANITIZE=address -DQM_BUILD_FUZZ=ON \
        -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link"
}
