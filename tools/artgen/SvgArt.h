#pragma once

#include <juce_core/juce_core.h>

namespace ArtGen
{

struct SvgFile
{
    const char* fileName;
    juce::String text;
};

/** The one-colour drawings: the maker's logo, the four social glyphs (448 x 512 view box) and
    the three news icons. Everything is filled in pure black, which the window recolours. */
std::vector<SvgFile> makeSvgFiles();

} // namespace ArtGen
