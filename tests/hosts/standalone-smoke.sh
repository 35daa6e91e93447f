#!/usr/bin/env bash
# The standalone app starts on a private virtual display with a private dummy JACK server, shows
# its window painted, and quits cleanly when asked (tools/standalone-screenshot.sh does all of
# that and fails if any of it does not happen). The picture must show the window's art, not a
# blank or single-coloured screen.
#
# usage: tests/hosts/standalone-smoke.sh APP SCREENSHOT_SCRIPT
set -euo pipefail

app="$1"
screenshot="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/standalone-smoke.XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$screenshot" --app "$app" "$work/standalone.png"

if ! command -v identify >/dev/null; then
    echo "standalone-smoke: identify (imagemagick) is missing (tools/setup.sh installs it)" >&2
    exit 1
fi

# Many colours: the window's art was painted (a black or empty screen has one or two).
colours="$(identify -format "%k" "$work/standalone.png")"
echo "standalone-smoke: the screen shows $colours colours"
[ "$colours" -gt 500 ] || { echo "standalone-smoke: the window looks unpainted" >&2; exit 1; }
echo "standalone-smoke: passed"
