# Sourced by tools/test.sh and tools/fuzz.sh: the one AddressSanitizer + UndefinedBehaviorSanitizer
# build folder, made by clang-19 with libFuzzer's coverage instrumentation everywhere, so the test
# suite and the fuzzers share one compile of JUCE. (clang also compiles JUCE under these
# sanitizers about three times faster than gcc.)

# configure_asan_build DIR: configures DIR (again) with the options both scripts need.
configure_asan_build() {
    CC=clang-19 CXX=clang++-19 cmake -S "$root" -B "$1" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQM_BUILD_PLUGIN=OFF -DQM_BUILD_BENCH=OFF \
        -DQM_SANITIZE=address -DQM_BUILD_FUZZ=ON \
        -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
}
