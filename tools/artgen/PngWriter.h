#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ArtGen
{

/** Writes an image as a true-colour PNG at the strongest deflate level with every row filter
    tried. Opaque images are written without an alpha channel; fully transparent pixels are
    stored as 0 so they compress to nothing. Returns false if the file could not be written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** Writes an image as an 8-bit palette PNG (with per-entry alpha), its colours reduced to at
    most 256 by weighted k-means. Meant for film strips: a frame of at most 32 KiB of indices
    fits deflate's window, so every row a frame shares with the one before costs almost
    nothing. Returns false if the file could not be written. */
bool writePalettePng (const juce::Image& image, const juce::File& file);

} // namespace ArtGen
