#!/usr/bin/env bash
# Writes PNG pictures of the real plug-in window for checking the look by eye: the window at
# scales 0.5, 0.75, 1, 1.25 and 2, at scale 1 with double pixel density, the about overlay
# with and without its bubble, and the news panel with one and three entries.
#
# usage: tools/window-pictures.sh [--build-dir DIR] [OUTDIR]
#   --build-dir DIR  build folder (default: $QM_BUILD_DIR, else <repo>/build); configured if it
#                    is not yet, and the picture tool is built there when out of date
#   OUTDIR           where the pictures go (default: <build folder>/window-pictures)
#
# Runs under a private virtual display (tools/with-display.sh) with a private home folder, so
# no real settings or presets are touched.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QM_BUILD_DIR:-$root/build}"
out=""

while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build="$2"; shift 2 ;;
        --build-dir=*) build="${1#*=}"; shift ;;
        -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "window-pictures: unknown option $1 (try --help)" >&2; exit 2 ;;
        *)
            if [ -n "$out" ]; then
                echo "window-pictures: only one output folder, please" >&2
                exit 2
            fi
            out="$1"; shift ;;
    esac
done

case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
out="${out:-$build/window-pictures}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    # the way tools/test.sh and tools/demo.sh configure it
    source "$root/tools/build-folders.sh"
    configure_release_build "$build"
fi

cmake --build "$build" --target quillmere-windowshots

mkdir -p "$out"
env -u DISPLAY "$root/tools/with-display.sh" "$build/tools/windowshots/quillmere-windowshots" "$out"
echo "window-pictures: pictures in $out"
