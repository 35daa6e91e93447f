#!/usr/bin/env bash
# Measures every factory preset with the offline renderer and writes the table in
# resources/presets/README.md: for each preset its job and intended moves (from
# resources/presets/factory-moves.txt), the level change it makes per octave band on pink noise
# and the change in loudness (K-weighted, BS.1770) on pink noise and on the demo signal.
#
#   tools/preset-table.sh [--check] [BUILD_FOLDER]
#
# The build folder (default: build) must hold quillmere-render and quillmere-measure
# (cmake --build build --target quillmere-render quillmere-measure). The signals: 10 s of stereo
# pink noise at 48 kHz peaking at -12 dBFS (quillmere-measure pink-noise) and the demo signal
# (tools/demo-signal.sh); the renderer runs with --seed 1, so every run gives the same figures.
#
# Exits with 1 when a preset departs from its intended moves or from its level allowance (each
# departure is printed), and with --check also when the table in README.md is not the one just
# measured; without --check the table in README.md is replaced.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check=0
build="$root/build"

for argument in "$@"; do
    case "$argument" in
        --check) check=1 ;;
        -h|--help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "preset-table: unknown option $argument" >&2; exit 2 ;;
        *) build="$argument" ;;
    esac
done

render="$build/tools/render/quillmere-render"
measure="$build/tools/measure/quillmere-measure"
readme="$root/resources/presets/README.md"
moves="$root/resources/presets/factory-moves.txt"

for tool in "$render" "$measure"; do
    if [ ! -x "$tool" ]; then
        echo "preset-table: $tool is missing (cmake --build $build --target quillmere-render quillmere-measure)" >&2
        exit 2
    fi
done

if ! command -v sox >/dev/null; then
    echo "preset-table: sox is missing (tools/setup.sh installs it)" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/preset-table.XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$measure" pink-noise "$work/pink.wav"
"$root/tools/demo-signal.sh" "$work/demo.wav"

for preset in "$root"/resources/presets/Factory/*.vcp; do
    name="$(basename "$preset" .vcp)"
    for signal in pink demo; do
        "$render" "$work/$signal.wav" "$work/$name.$signal.wav" --preset "$preset" --seed 1
    done
done

status=0
"$measure" table "$moves" "$work" >"$work/table.md" || status=1

# The table sits between two marker lines of the README.
begin='<!-- measured table: tools/preset-table.sh writes it -->'
end='<!-- end of measured table -->'

if ! grep -qxF "$begin" "$readme" || ! grep -qxF "$end" "$readme"; then
    echo "preset-table: $readme lacks the marker lines around the table" >&2
    exit 2
fi

awk -v begin="$begin" -v end="$end" -v table="$work/table.md" '
    $0 == begin { print; while ((getline line < table) > 0) print line; skipping = 1; next }
    $0 == end   { skipping = 0 }
    ! skipping  { print }
' "$readme" >"$work/README.md"

if [ "$check" -eq 1 ]; then
    if ! diff -u "$readme" "$work/README.md"; then
        echo "preset-table: the table in $readme is not the one measured now; run tools/preset-table.sh" >&2
        status=1
    fi
else
    cp "$work/README.md" "$readme"
    cat "$work/table.md"
fi

exit "$status"
