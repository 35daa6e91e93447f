#!/usr/bin/env bash
# Synthesises the demo signal with sox: eight seconds of a plucked progression (A, F#m, D, E)
# over soft pink noise, stereo, 48 kHz, 24 bit, peaking at -6 dBFS. The same file every time
# (sox's repeatable mode), so measurements on it repeat.
#
# usage: tools/demo-signal.sh OUT.wav
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT.wav" >&2
    exit 2
fi

out="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/demo-signal.XXXXXX")"
trap 'rm -rf "$work"' EXIT

chords=("A2 E3 A3 C#4 E4" "F#2 C#3 F#3 A3 C#4" "D2 A2 D3 F#3 A3" "E2 B2 E3 G#3 B3")
parts=()
for index in "${!chords[@]}"; do
    notes=()
    for note in ${chords[$index]}; do notes+=(pluck "$note"); done
    sox -R -V1 -r 48000 -c 5 -n -b 24 "$work/chord-$index.wav" synth 2 "${notes[@]}" remix 1,3v0.5,5 2,3v0.5,4 gain -n -1
    parts+=("$work/chord-$index.wav")
done
sox -R -q "${parts[@]}" "$work/chords.wav"
sox -R -q -n -r 48000 -b 24 -c 2 "$work/noise.wav" synth 8 pinknoise gain -n -30
sox -R -q -m "$work/chords.wav" "$work/noise.wav" "$out" gain -n -6
