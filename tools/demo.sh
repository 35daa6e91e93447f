#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Quillmere EQ, installs the plug-ins for the current
# user (VST3 into ~/.vst3, LV2 into ~/.lv2, factory presets into the presets folder) and runs
# the offline renderer on a synthesised demo signal.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
out="$root/out"

"$root/tools/setup.sh"
source "$root/tools/build-folders.sh"

echo "== building"
# The release folder tools/test.sh uses too, configured the same way; only what the demo needs
# is built.
configure_release_build "$build"
cmake --build "$build" -j "$(nproc)" --target QuillmerePlugin_VST3 QuillmerePlugin_LV2 QuillmerePlugin_Standalone \
    quillmere-render quillmere-install-presets

artefacts="$build/host/QuillmerePlugin_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"

echo "== installing"
mkdir -p "$vst3_dir" "$lv2_dir"
rm -rf "$vst3_dir/Quillmere EQ.vst3" "$lv2_dir/Quillmere EQ.lv2"
cp -R "$artefacts/VST3/Quillmere EQ.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Quillmere EQ.lv2" "$lv2_dir/"

"$build/bin/quillmere-install-presets"

echo "== rendering the demo"
mkdir -p "$out"
"$root/tools/demo-signal.sh" "$out/demo-input.wav"

"$build/tools/render/quillmere-render" "$out/demo-input.wav" "$out/demo-quillmere.wav" \
    --set "Low Gain=0.68" --set "Low Freq=0.45" \
    --set "LowMid Gain=0.42" --set "LowMid Freq=0.4" \
    --set "High Gain=0.62" --set "Analog=1" --set "Soft Clip=1"

cat <<EOT

Done.
  Input:     $out/demo-input.wav
  Processed: $out/demo-quillmere.wav (warm low shelf, less mud, a little air, Analog and Soft Clip on)

Plug-ins installed for $(id -un):
  VST3:       $vst3_dir/Quillmere EQ.vst3
  LV2:        $lv2_dir/Quillmere EQ.lv2   (URI https://vennacorde.example/plugins/quillmere-eq)
  Standalone: $artefacts/Standalone/Quillmere EQ

Load it in any VST3 or LV2 host (Ardour, Reaper, Carla, Bitwig, ...): rescan plug-ins and look
for "Quillmere EQ" by Vennacorde in the EQ category. Or try it with jalv:
  jalv.gtk3 https://vennacorde.example/plugins/quillmere-eq
Render your own files offline:
  $build/tools/render/quillmere-render IN.wav OUT.wav --set "High Gain=0.7" [--preset FILE.vcp]
EOT
