#pragma once

#include <cstddef>
#include <vector>

/** A shipped preset: its path below the presets folder (for example "Factory/Air.vcp") and its
    bytes. */
struct EmbeddedPreset
{
    const char* relativePath;
    const unsigned char* data;
    std::size_t size;
};

const std::vector<EmbeddedPreset>& getEmbeddedPresets();
