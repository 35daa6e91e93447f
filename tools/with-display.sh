#!/usr/bin/env bash
# Runs a command with an X display. Without one, starts a private Xvfb that keeps its atoms
# (-noreset) and pre-creates the window-manager atoms JUCE only looks up, since a real JUCE
# window on a bare Xvfb otherwise aborts with BadAtom.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && xprop -root >/dev/null 2>&1; then
    exec "$@"
fi

for number in $(seq 90 140); do
    if [ ! -e "/tmp/.X${number}-lock" ] && [ ! -e "/tmp/.X11-unix/X${number}" ]; then
        break
    fi
done

Xvfb ":${number}" -noreset -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=":${number}"

for _ in $(seq 1 100); do
    if xprop -root >/dev/null 2>&1; then
        break
    fi
    sleep 0.05
done

for atom in WM_PROTOCOLS WM_STATE WM_CHANGE_STATE WM_TAKE_FOCUS WM_DELETE_WINDOW; do
    xprop -root -f "$atom" 32a -set "$atom" "$atom"
done

"$@"
