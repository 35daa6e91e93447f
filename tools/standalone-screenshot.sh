#!/usr/bin/env bash
# Takes a screenshot of the standalone app as a user would see it: starts a private dummy JACK
# server, runs the built app on a private virtual display with a private home folder, waits
# until its window is shown and painted, grabs the screen into a PNG, then closes the app and
# the server. Everything it starts it stops again, also when something fails.
#
# usage: tools/standalone-screenshot.sh [--build-dir DIR] [--app PATH] [OUT.png]
#   --build-dir DIR  build folder holding the standalone app (default: $QM_BUILD_DIR, else
#                    <repo>/build); build it with --target QuillmerePlugin_Standalone
#   --app PATH       the app itself (default: the Release standalone in the build folder)
#   OUT.png          the picture (default: <build folder>/standalone-screenshot.png)
#
# Needs jackd (jackd2), xwd (x11-apps), xwininfo (x11-utils) and convert (imagemagick):
# tools/setup.sh installs them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QM_BUILD_DIR:-$root/build}"
app=""
out=""

while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build="$2"; shift 2 ;;
        --build-dir=*) build="${1#*=}"; shift ;;
        --app) app="$2"; shift 2 ;;
        --app=*) app="${1#*=}"; shift ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "standalone-screenshot: unknown option $1 (try --help)" >&2; exit 2 ;;
        *)
            if [ -n "$out" ]; then
                echo "standalone-screenshot: only one output file, please" >&2
                exit 2
            fi
            out="$1"; shift ;;
    esac
done

absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

build="$(absolute "$build")"
app="$(absolute "${app:-$build/host/QuillmerePlugin_artefacts/Release/Standalone/Quillmere EQ}")"
out="$(absolute "${out:-$build/standalone-screenshot.png}")"

if [ ! -x "$app" ]; then
    echo "standalone-screenshot: no app at $app" >&2
    echo "  build it: cmake --build \"$build\" --target QuillmerePlugin_Standalone" >&2
    exit 1
fi

for command in jackd xwd xwininfo convert Xvfb; do
    if ! command -v "$command" >/dev/null; then
        echo "standalone-screenshot: $command is missing (tools/setup.sh installs it)" >&2
        exit 1
    fi
done

# Always a display of our own, never the user's screen: run again inside one.
if [ -z "${QM_SCREENSHOT_PRIVATE_DISPLAY:-}" ]; then
    env -u DISPLAY QM_SCREENSHOT_PRIVATE_DISPLAY=1 "$root/tools/with-display.sh" "$0" --app "$app" "$out"
    exit $?
fi

#==============================================================================
work="$(mktemp -d "${TMPDIR:-/tmp}/standalone-screenshot.XXXXXX")"
# the script's process id makes the name unique among the servers running at the same time
server="quillmere-screenshot-$$"
jack_pid=""
app_pid=""

# A child that has exited stays a zombie until it is waited for, and `kill -0` still finds it:
# read its state instead.
is_running()
{
    local state
    state="$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" || return 1
    [ -n "$state" ] && [ "$state" != "Z" ]
}

# Asks a child to end with SIGTERM and waits for it, at most the given seconds, then SIGKILL.
# Returns 1 when it had to be killed.
stop_process()
{
    local pid="$1" name="$2" seconds="$3" forced=0
    kill -TERM "$pid" 2>/dev/null || true

    for _ in $(seq 1 $((seconds * 10))); do
        is_running "$pid" || break
        sleep 0.1
    done

    if is_running "$pid"; then
        echo "standalone-screenshot: $name did not end within $seconds s of SIGTERM; killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
        forced=1
    fi

    wait "$pid" 2>/dev/null || true
    return "$forced"
}

cleanup()
{
    local status=$?
    # a second interrupt must not cut the cleanup short
    trap - EXIT
    trap "" INT TERM

    if [ -n "$app_pid" ]; then
        stop_process "$app_pid" "the app" 20 || status=1
    fi

    if [ -n "$jack_pid" ]; then
        # it takes a few seconds to give up on the app's connection
        stop_process "$jack_pid" "the JACK server" 30 || status=1
    fi

    rm -rf "$work"
    exit "$status"
}

trap cleanup EXIT
trap 'echo "standalone-screenshot: interrupted" >&2; exit 130' INT
trap 'echo "standalone-screenshot: terminated" >&2; exit 143' TERM

fail()
{
    echo "standalone-screenshot: $*" >&2

    if [ -s "$work/app.log" ]; then
        echo "--- the app's output:" >&2
        tail -n 20 "$work/app.log" >&2
    fi

    exit 1
}

# A dummy JACK server, not real-time (it only keeps time for the app on a shared machine).
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!

if command -v jack_wait >/dev/null; then
    jack_wait -s "$server" -w -t 30 >/dev/null 2>&1 || { cat "$work/jackd.log" >&2; fail "the JACK server did not start"; }
else
    sleep 2
fi

is_running "$jack_pid" || { cat "$work/jackd.log" >&2; fail "the JACK server ended at once"; }

# The app keeps its audio settings and the maker's folders in a home of its own.
home="$work/home"
mkdir -p "$home/Documents" "$home/.config" "$home/.local/share" "$home/tmp"

env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_DOCUMENTS_DIR="$home/Documents" TMPDIR="$home/tmp" JACK_DEFAULT_SERVER="$server" \
    "$app" >"$work/app.log" 2>&1 &
app_pid=$!

# Its window: named after the product, and viewable (mapped). Generous: the machine may be busy.
title="$(basename "$app")"
window=""

for _ in $(seq 1 600); do
    is_running "$app_pid" || fail "the app ended before showing its window"
    window="$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -n 1)" || true

    if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"; then
        break
    fi

    window=""
    sleep 0.1
done

[ -n "$window" ] || fail "no window named \"$title\" appeared within 60 s"

# Painted: two grabs half a second apart that are the same, at least a second after mapping.
sleep 1
previous=""

for _ in $(seq 1 60); do
    xwd -root -silent >"$work/screen.xwd"
    current="$(md5sum <"$work/screen.xwd")"
    [ "$current" = "$previous" ] && break
    previous="$current"
    sleep 0.5
done

[ "$current" = "$previous" ] || echo "standalone-screenshot: the screen kept changing; taking the last grab" >&2
is_running "$app_pid" || fail "the app ended while its window was being grabbed"

mkdir -p "$(dirname "$out")"
convert "xwd:$work/screen.xwd" "$out"

geometry="$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                          /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')"
echo "standalone-screenshot: $out (window \"$title\" at $geometry)"
