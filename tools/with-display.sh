#!/usr/bin/env bash
# Runs a command with an X display. Without one, starts a private Xvfb that keeps its atoms
# (-noreset) and pre-creates the window-manager atoms JUCE only looks up, since a real JUCE
# window on a bare Xvfb otherwise aborts with BadAtom.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && xprop -root >/dev/null 2>&1; then
    exec "$@"
fi

# Xvfb picks a free display number itself and reports it (-displayfd), so several of these
# scripts started at once never race for the same number.
state="$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$state/display" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$state"' EXIT

for _ in $(seq 1 600); do
    if [ -s "$state/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        break
    fi
    sleep 0.05
done

number="$(tr -dc '0-9' < "$state/display")"
if [ -z "$number" ]; then
    echo "with-display: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":${number}"

for atom in WM_PROTOCOLS WM_STATE WM_CHANGE_STATE WM_TAKE_FOCUS WM_DELETE_WINDOW; do
    xprop -root -f "$atom" 32a -set "$atom" "$atom"
done

"$@"
