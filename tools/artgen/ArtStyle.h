#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Shared colours, light and helpers of the art. Everything is lit from straight above:
    raised parts are lighter on top and cast their shadow downwards, recesses are shaded at
    their top edge and catch light at their bottom edge. The colours follow the kit's palette
    (dark charcoal chrome, 0xffdfe0e0 text, 0xffe74f47 accent red). */
namespace ArtGen
{

namespace Colours
{
    const juce::Colour chassis      { 0xff151718 };
    const juce::Colour topBarTop    { 0xff2c3032 };
    const juce::Colour topBarBottom { 0xff1f2224 };
    const juce::Colour stripTop     { 0xff25292b };
    const juce::Colour stripBottom  { 0xff1c1f21 };
    const juce::Colour panelTop     { 0xffd9d6cf };
    const juce::Colour panelBottom  { 0xffc3c0b8 };
    const juce::Colour ink          { 0xff3f3e3b };   // the labels' colour on the panels
    const juce::Colour text         { 0xffdfe0e0 };
    const juce::Colour iconOff      { 0xff83888b };
    const juce::Colour iconOn       { 0xfff2f3f3 };
    const juce::Colour lockOrange   { 0xffef8a1f };
    const juce::Colour menuGrey     { 0xffd4d6d6 };

    const juce::Colour green  { 0xff3daa63 };
    const juce::Colour red    { 0xffdc4a40 };
    const juce::Colour orange { 0xffec8a2a };
    const juce::Colour blue   { 0xff3d8fd8 };
    const juce::Colour cream  { 0xffeee3c6 };
}

struct Accent
{
    const char* name;
    juce::Colour colour;
};

/** The four band colours, in band order. */
inline const Accent bandAccents[] = { { "green",  Colours::green },
                                      { "red",    Colours::red },
                                      { "orange", Colours::orange },
                                      { "blue",   Colours::blue } };

/** Rotary sweep shared by every strip: frame 0 points down-left, frame 128 down-right. */
constexpr int numFrames = 129;
constexpr float sweepStart = -0.75f * juce::MathConstants<float>::pi;
constexpr float sweepEnd   =  0.75f * juce::MathConstants<float>::pi;

inline float angleForFrame (int frame)
{
    return sweepStart + (sweepEnd - sweepStart) * (float) frame / (float) (numFrames - 1);
}

/** A soft shadow of a path: the path's coverage blurred by about `radius` pixels. */
void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                     float radius, juce::Point<float> offset);

/** Shades the inside of a closed path as a recess: a blurred dark rim along its top edge and
    a thin light rim along its bottom edge. */
void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour shadow,
                      float radius, float depth);

/** A vertical linear gradient over the given area. */
juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area);

} // namespace ArtGen
