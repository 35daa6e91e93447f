#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, test and run its tools.
# Idempotent and non-interactive; installs only what is missing (as root, or through sudo).
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config ccache juce-modules-source libjack-jackd2-dev
    libglib2.0-dev libgtest-dev libbenchmark-dev
    # tests and tools: virtual display, fonts, clipboard, audio files
    xvfb xauth x11-utils fonts-open-sans xclip sox python3
    # pictures of the window: screen grabs (xwd), PNG conversion, a dummy JACK server for the
    # standalone app; real X input for the end-to-end test
    x11-apps imagemagick jackd2 xdotool
    # sanitizers and fuzzing
    clang-19 libclang-rt-19-dev libfuzzer-19-dev
    # LV2 tooling for measurements; jalv runs the LV2 in the hosts' smoke test
    liblilv-dev lilv-utils lv2-dev jalv
    # the install and the Debian package: the renderer's manual page, the menu entry's check,
    # and CPack's search for the shared libraries the package depends on
    help2man desktop-file-utils file dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
