#!/usr/bin/env bash
# Builds the Debian package quillmere-eq_<version>_<arch>.deb in a build folder of its own
# (build-package: release flags, link-time optimisation for the plug-ins, no tests or
# benchmark) and prints what it holds and depends on.
#
#   tools/package.sh [OUTDIR]     the package goes to OUTDIR (default: <repo>/out)
#
# Install it with `apt install ./out/quillmere-eq_<version>_amd64.deb`, remove it with
# `apt remove quillmere-eq`.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"
out="${1:-$root/out}"

case "$out" in
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    -*) echo "package: unknown option $out (try --help)" >&2; exit 2 ;;
esac

"$root/tools/setup.sh"
source "$root/tools/build-folders.sh"

echo "== building"
configure_build "$build" -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF -DQM_ENABLE_LTO=ON
cmake --build "$build" -j "$(nproc)"

echo "== packaging"
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >"$build/cpack.log" 2>&1 \
    || { cat "$build/cpack.log" >&2; exit 1; }

packages=("$build"/package/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || { cat "$build/cpack.log" >&2; echo "package: cpack made no single .deb" >&2; exit 1; }
mkdir -p "$out"
package="$out/$(basename "${packages[0]}")"
mv -f "${packages[0]}" "$package"

dpkg-deb --field "$package" Package Version Architecture Depends Recommends Installed-Size
# CPack only warns when it cannot work out the shared libraries (no `file`, no dpkg-shlibdeps).
dpkg-deb --field "$package" Depends | grep -q "libc6" \
    || { echo "package: the package's Depends names no libc6; see $build/cpack.log" >&2; exit 1; }
echo "package: $package ($(dpkg-deb --contents "$package" | grep -vc '/$') files)"
