#!/usr/bin/env bash
# jalv, Debian's LV2 host, runs the built LV2 on a private dummy JACK server: a click track goes
# in, the plug-in's reported delay reaches JACK, the output is heard, and jalv quits cleanly when
# its console input closes. A second run has jalv set "Output" to 0, which silences it, and show
# the plug-in's window. (jalv's console sets only control ports; JUCE's LV2 parameters are patch
# properties, which jalv sets from its -c option, and passes on only while a UI is open: that run
# needs a display, tools/with-display.sh.)
#
# usage: tests/hosts/jalv-smoke.sh LV2_BUNDLE PLUGIN_URI
# Needs jalv, jackd2 (jackd, jack_wait, jack_metro, jack_rec, jack_lsp, jack_connect) and sox:
# tools/setup.sh installs them. A missing one fails the test.
set -euo pipefail

bundle="$1"
uri="$2"

for command in jalv jackd jack_wait jack_metro jack_rec jack_lsp jack_connect sox; do
    if ! command -v "$command" >/dev/null; then
        echo "jalv-smoke: $command is missing (tools/setup.sh installs it)" >&2
        exit 1
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/jalv-smoke.XXXXXX")"
# the process id keeps the names apart from the servers and clients of tests running meanwhile
server="quillmere-jalv-$$"
metro="metro-$$"
pids=()

cleanup()
{
    local status=$?
    trap - EXIT
    exec 7>&- 2>/dev/null || true

    # newest first: the clients before their server
    for (( i=${#pids[@]}-1; i>=0; i-- )); do
        kill -TERM "${pids[$i]}" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "${pids[$i]}" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done

    if [ "$status" -ne 0 ]; then
        for log in "$work"/*.log; do
            [ -s "$log" ] && { echo "--- $(basename "$log"):" >&2; tail -n 30 "$log" >&2; }
        done
    fi

    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

fail() { echo "jalv-smoke: $*" >&2; exit 1; }

# A private home: the plug-in keeps its settings and presets there.
mkdir -p "$work/home/Documents" "$work/tmp"
export HOME="$work/home" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export JACK_DEFAULT_SERVER="$server" LV2_PATH="$(dirname "$bundle")"
export JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 60 >/dev/null || fail "the JACK server did not start"

jack_metro -n "$metro" -b 300 -f 1000 -A 0.5 -D 50 >"$work/metro.log" 2>&1 &
pids+=($!)

wait_for_port()
{
    for _ in $(seq 1 600); do
        jack_lsp 2>/dev/null | grep -qx "$1" && return 0
        [ -z "${2:-}" ] || kill -0 "$2" 2>/dev/null || fail "jalv ended before its ports appeared"
        sleep 0.1
    done
    fail "no JACK port $1 within 60 s"
}

wait_for_port "$metro:300_bpm"

# run_jalv NAME [jalv option...]: jalv with the click track going in; records 2 s of its
# output, prints the peak, then closes jalv's console input, which makes it quit.
run_jalv()
{
    local name="$1"; shift
    local client="quillmere-$name-$$"

    mkfifo "$work/$name.console"
    jalv -x -n "$client" "$@" "$uri" <"$work/$name.console" >"$work/jalv-$name.log" 2>&1 &
    local jalv_pid=$!
    pids+=($jalv_pid)
    exec 7>"$work/$name.console"

    wait_for_port "$client:audio_out_1" "$jalv_pid"
    jack_connect "$metro:300_bpm" "$client:audio_in_1"
    jack_connect "$metro:300_bpm" "$client:audio_in_2"

    # The plug-in's delay reaches the host, which compensates it.
    local latency
    latency="$(jack_lsp -l "$client:audio_out_1" | grep "playback latency")"
    [[ "$latency" == *"[ 3 3 ]"* ]] || fail "JACK was not told the 3-sample delay: $latency"

    jack_rec -f "$work/$name.wav" -d 2 "$client:audio_out_1" >"$work/rec-$name.log" 2>&1 || fail "jack_rec failed"
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv ended while running"

    exec 7>&-
    for _ in $(seq 1 300); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$jalv_pid" 2>/dev/null && fail "jalv did not quit within 30 s of its input closing"
    local status=0
    wait "$jalv_pid" || status=$?
    [ "$status" -eq 0 ] || fail "jalv quit with status $status"
    ! grep -qi "error\|assert" "$work/jalv-$name.log" || fail "jalv reported an error"

    sox "$work/$name.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}'
}

heard="$(run_jalv default)"
echo "jalv-smoke: peak with the defaults $heard"
awk -v p="$heard" 'BEGIN { exit !(p > 0.05) }' || fail "no sound came through (peak $heard)"

# jalv sets a parameter of the plug-in (a patch:Set, as any LV2 host does): "Output" to 0.
silenced="$(run_jalv silenced -s -c quillmere_eq_Output=0)"
echo "jalv-smoke: peak with \"Output\" set to 0 by jalv $silenced"
awk -v p="$silenced" 'BEGIN { exit !(p < 1.0e-4) }' || fail "the parameter change was not taken (peak $silenced)"

echo "jalv-smoke: passed"
