#!/usr/bin/env bash
# Times our LV2 and the fastest peer equaliser Debian ships (LSP Parametric Equalizer x16 Stereo
# with 4 filters) side by side with lv2bench, and prints our figures as ratios against the goals.
#
#   bench/compare-lv2.sh [BUILD_DIR]       (default: build; needs the QuillmerePlugin_LV2 target)
#
# Environment: ROUNDS (default 9) rounds, every row once per round, interleaved, so load on the
# shared machine hits all rows alike; SEC (default 60) seconds of audio per run; LV2BENCH_DIR
# (default ../shared/tools/lv2bench beside the repository). Every row's figure is the median
# over the rounds. The peer is a measuring aid only: the script installs lsp-plugins-lv2 with
# apt-get when it is missing, and nothing in the build depends on it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${ROUNDS:-9}"
seconds="${SEC:-60}"
lv2bench_dir="${LV2BENCH_DIR:-$root/../shared/tools/lv2bench}"
bundle="$build/host/QuillmerePlugin_artefacts/Release/LV2/Quillmere EQ.lv2"

if [ ! -f "$bundle/manifest.ttl" ]; then
    echo "compare-lv2: no LV2 bundle in $build; build it with: ninja -C $build QuillmerePlugin_LV2" >&2
    exit 1
fi

if [ ! -f "$lv2bench_dir/lv2bench.c" ]; then
    echo "compare-lv2: lv2bench not found in $lv2bench_dir (set LV2BENCH_DIR)" >&2
    exit 1
fi

missing=()
for package in liblilv-dev lilv-utils lsp-plugins-lv2; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "compare-lv2: installing ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# lv2bench's folder is read-only: build a copy.
cp -R "$lv2bench_dir" "$work/lv2bench"
make -s -C "$work/lv2bench" lv2bench >/dev/null

# Our bundle under a name without spaces; a private home, so the plug-in's start-up services
# neither read nor write the user's settings and presets.
mkdir -p "$work/lv2" "$work/home"
ln -s "$bundle" "$work/lv2/quillmere-eq.lv2"
export LV2_PATH="$work/lv2:/usr/lib/lv2"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DOCUMENTS_DIR="$work/home/Documents"

lv2bench="$work/lv2bench/lv2bench"
LSP=http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo
QM=https://vennacorde.example/plugins/quillmere-eq

# The matched setting: low shelf 100 Hz +3 dB, peak 600 Hz -4 dB Q 0.9, peak 3 kHz +2 dB Q 1.2,
# high shelf 8 kHz -3 dB (linear gains 1.41, 0.63, 1.26, 0.708). Analog and Soft Clip are on by
# default; "Bypass" off means bypassed.
LSP_4="ft_0=5 f_0=100 g_0=1.41 q_0=0.7 ft_1=1 f_1=600 g_1=0.63 q_1=0.9 ft_2=1 f_2=3000 g_2=1.26 q_2=1.2 ft_3=3 f_3=8000 g_3=0.708 q_3=0.7"
QM_4="-P LowGain=1.41 -P LowFreq=100 -P LowMidGain=0.63 -P LowMidFreq=600 -P LowMidQ=0.9
      -P HighMidGain=1.26 -P HighMidFreq=3000 -P HighMidQ=1.2 -P HighGain=0.708 -P HighFreq=8000"

names=() commands=()
row() { names+=("$1"); shift; commands+=("$*"); }
row lsp            "-s $seconds $LSP $LSP_4"
row lsp-auto       "-s $seconds -a f_1 -A 300:1200 $LSP $LSP_4"
row qm-full        "-s $seconds $QM_4 $QM"
row qm-off         "-s $seconds $QM_4 -P Analog=0 -P SoftClip=0 $QM"
row qm-auto        "-s $seconds $QM_4 -ap LowMidFreq -A 300:1200 $QM"
row qm-b64         "-s $seconds -b 64 $QM_4 $QM"
# The bypass crossfade takes the first two seconds of every run; the steady cost of a completed
# bypass is the difference between a long and a short run, per extra frame.
row qm-bypass-long "-s 130 $QM_4 -P Bypass=0 $QM"
row qm-bypass-short "-s 10 $QM_4 -P Bypass=0 $QM"

raw="$work/raw.tsv"
: >"$raw"

for round in $(seq 1 "$rounds"); do
    echo "round $round/$rounds  load $(cut -d' ' -f1 /proc/loadavg)" >&2
    for i in "${!names[@]}"; do
        # shellcheck disable=SC2086
        result="$("$lv2bench" ${commands[$i]} | awk -F'\t' '/^RESULT/ { sub("frames=", "", $3); sub("ns_frame_med=", "", $6); print $3 "\t" $6 }')"
        printf '%s\t%s\n' "${names[$i]}" "$result" >>"$raw"
    done
done

# Median over the rounds of ns per frame (and, for the bypass rows, of total ns).
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
figure() { awk -F'\t' -v n="$1" '$1 == n { print $3 }' "$raw" | median; }
total() { awk -F'\t' -v n="$1" '$1 == n { printf "%.0f\n", $2 * $3 }' "$raw" | median; }
frames() { awk -F'\t' -v n="$1" '$1 == n { print $2; exit }' "$raw"; }

lsp="$(figure lsp)"
lsp_auto="$(figure lsp-auto)"
full="$(figure qm-full)"
off="$(figure qm-off)"
auto="$(figure qm-auto)"
b64="$(figure qm-b64)"
bypass="$(awk -v a="$(total qm-bypass-long)" -v b="$(total qm-bypass-short)" \
              -v fa="$(frames qm-bypass-long)" -v fb="$(frames qm-bypass-short)" 'BEGIN { printf "%.3f", (a - b) / (fa - fb) }')"

echo
printf '%-34s %10s %10s %8s %8s\n' "case (lv2bench, ${seconds} s, ${rounds} rounds)" "ns/frame" "against" "ratio" "goal"
check() { # name value reference-name reference goal
    awk -v n="$1" -v v="$2" -v rn="$3" -v r="$4" -v g="$5" 'BEGIN {
        ratio = v / r
        printf "%-34s %10.2f %10s %8.3f %7s%s\n", n, v, rn, ratio, "<=" g, ratio <= g ? "" : "  MISSED" }'
}
printf '%-34s %10.2f\n' "LSP Para x16, 4 filters" "$lsp"
printf '%-34s %10.2f\n' "LSP, f_1 automated every block" "$lsp_auto"
check "full chain settled" "$full" "LSP" "$lsp" 1.5
check "character stages off" "$off" "LSP" "$lsp" 1.0
check "one band automated every block" "$auto" "LSP auto" "$lsp_auto" 1.0
check "block 64 (full chain)" "$b64" "ours 512" "$full" 1.1
check "bypass complete (marginal)" "$bypass" "LSP" "$lsp" 0.1
