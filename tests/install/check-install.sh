#!/usr/bin/env bash
# Installs the build with `cmake --install` into a private DESTDIR under the prefix /usr, as a
# packager does, and checks the tree: every file where it belongs with the right mode (programs
# 755, everything else 644), the plug-in bundles and presets as built, the menu entry valid
# (desktop-file-validate) with its program and icon present, the manual page made from the
# renderer's --help, the LV2 found by lilv, and the renderer and the presets tool working from
# there, the tool keeping a file the user already has.
#
# usage: tests/install/check-install.sh BUILD_DIR LV2_BUNDLE VST3_BUNDLE PRESET_SOURCES LV2_URI
# Needs desktop-file-validate (desktop-file-utils), lv2ls (lilv-utils) and sox: tools/setup.sh
# installs them.
set -euo pipefail

build="$1"
lv2_bundle="$2"
vst3_bundle="$3"
preset_sources="$4"
uri="$5"

for command in desktop-file-validate lv2ls sox soxi; do
    if ! command -v "$command" >/dev/null; then
        echo "install-check: $command is missing (tools/setup.sh installs it)" >&2
        exit 1
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/install-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() { echo "install-check: $*" >&2; exit 1; }

# A private home: the presets tool writes into the user's documents folder.
mkdir -p "$work/home/Documents" "$work/home/.config"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DOCUMENTS_DIR="$work/home/Documents"

root="$work/root"
prefix="$root/usr"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

#==============================================================================
# The tree: everything below DESTDIR and the prefix, the programs the only executable files.
[ "$(ls -A "$root")" = "usr" ] || fail "files were installed outside the prefix: $(ls -A "$root")"
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "quillmere-eq quillmere-install-presets quillmere-render " ] \
    || fail "the programs installed are: $(ls "$prefix/bin" | tr '\n' ' ')"

for program in "$prefix"/bin/*; do
    [ -f "$program" ] && [ "$(stat -c %a "$program")" = 755 ] || fail "$program is not a program of mode 755"
done

odd="$(find "$prefix" \( -type f ! -path "$prefix/bin/*" ! -perm 644 \) -o \( -type d ! -perm 755 \) \
                      -o \( ! -type f ! -type d \))"
[ -z "$odd" ] || fail "files or folders with unexpected modes or types: $odd"

for file in share/applications/quillmere-eq.desktop share/icons/hicolor/scalable/apps/quillmere-eq.svg \
            share/man/man1/quillmere-render.1.gz; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done

diff -r "$lv2_bundle" "$prefix/lib/lv2/Quillmere EQ.lv2" || fail "the installed LV2 bundle is not the one built"
diff -r "$vst3_bundle" "$prefix/lib/vst3/Quillmere EQ.vst3" || fail "the installed VST3 bundle is not the one built"
# the presets folder of the sources also holds their README and the moves the tests measure
installed_presets="$prefix/share/quillmere-eq/presets"
(cd "$preset_sources" && find . -type f -name '*.vcp' | sort) >"$work/presets.expected"
(cd "$installed_presets" && find . -type f | sort) >"$work/presets.installed"
diff "$work/presets.expected" "$work/presets.installed" || fail "the installed factory presets are not the sources' presets"
while IFS= read -r preset; do
    cmp -s "$preset_sources/$preset" "$installed_presets/$preset" || fail "the installed $preset differs from the source"
done <"$work/presets.expected"

#==============================================================================
# The menu entry: valid, and naming a program and an icon that were installed.
desktop="$prefix/share/applications/quillmere-eq.desktop"
report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[ -x "$prefix/bin/$program" ] || fail "the menu entry starts '$program', which is not installed"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the menu entry's icon '$icon' is not installed"

#==============================================================================
# The manual page: compressed, and made from --help: it documents every option --help lists.
page="$(gzip -dc "$prefix/share/man/man1/quillmere-render.1.gz" | sed 's/\\-/-/g')" || fail "the manual page is not gzip data"
grep -q '^\.SH NAME' <<<"$page" || fail "the manual page has no NAME section"
grep -q '^quillmere-render - render audio files' <<<"$page" || fail "the manual page names no program"
options="$("$prefix/bin/quillmere-render" --help | grep -o -- '--[a-z]\+' | sort -u)"
[ -n "$options" ] || fail "quillmere-render --help lists no options"
for option in $options; do
    grep -q -- "$option" <<<"$page" || fail "the manual page does not document $option"
done

#==============================================================================
# The installed LV2, as hosts find it through lilv.
LV2_PATH="$prefix/lib/lv2" lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri from the installed bundle"

#==============================================================================
# The renderer, run from the install: a second of stereo in, as many frames out.
PATH="$prefix/bin:$PATH"
cd "$work"
quillmere-render --list | grep -q "Low Gain" || fail "quillmere-render --list lists no \"Low Gain\""
sox -q -n -r 48000 -b 24 -c 2 in.wav synth 1 sine 440 gain -6
quillmere-render in.wav out.wav --set "High Gain=0.7" || fail "quillmere-render failed"
[ "$(soxi -s out.wav)" = "$(soxi -s in.wav)" ] || fail "the rendered file has $(soxi -s out.wav) frames, not $(soxi -s in.wav)"

#==============================================================================
# The presets tool, started through PATH as a user would, finds the installed presets: it adds
# every one the user lacks and keeps the file of the same name the user already has.
presets="$XDG_DOCUMENTS_DIR/Vennacorde/Presets/QuillmereEQ"
mkdir -p "$presets/Factory"
echo "the user's own Air" >"$presets/Factory/Air.vcp"
total="$(find "$preset_sources" -name '*.vcp' | wc -l)"

quillmere-install-presets >"$work/presets.log" || { cat "$work/presets.log" >&2; fail "quillmere-install-presets failed"; }
grep -qx "$((total - 1)) preset(s) installed, 1 kept as they were" "$work/presets.log" \
    || fail "the first run said: $(cat "$work/presets.log")"
[ "$(cat "$presets/Factory/Air.vcp")" = "the user's own Air" ] || fail "the user's own Air.vcp was overwritten"

while IFS= read -r -d '' source; do
    name="${source#"$preset_sources"/}"
    [ "$name" = "Factory/Air.vcp" ] || cmp -s "$source" "$presets/$name" || fail "$name did not arrive intact"
done < <(find "$preset_sources" -name '*.vcp' -print0)

quillmere-install-presets >"$work/presets.log"
grep -qx "0 preset(s) installed, $total kept as they were" "$work/presets.log" \
    || fail "the second run said: $(cat "$work/presets.log")"

echo "install-check: passed ($(find "$prefix" -type f | wc -l) files installed)"
