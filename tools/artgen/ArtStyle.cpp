/*
 * Draws the shared shadows and gradients. drawSoftShadow paints a path as white into a
 * single-channel mask at the context's physical resolution, blurs it with blurAlpha and draws the
 * mask tinted with the requested colour. drawInnerShadow reuses drawSoftShadow on the inverse of a
 * shape, clipped to the shape, to shade recesses.
 */
#include "ArtStyle.h"

#include <cmath>
#include <vector>

namespace ArtGen
{

namespace
{
    /** Separable Gaussian blur of a single-channel image, in place. */
    void blurAlpha (juce::Image& image, float radius)
    {
        if (radius <= 0.0f)
            return;

        // Sigma is half the radius and the kernel reaches three sigmas each side. For example,
        // radius 4 gives sigma 2, half 6 and a 13-tap kernel.
        const auto sigma = radius * 0.5f;
        const auto half = (int) std::ceil (sigma * 3.0f);
        std::vector<float> kernel ((size_t) (2 * half + 1));
        auto sum = 0.0f;

        for (int i = -half; i <= half; ++i)
            sum += kernel[(size_t) (i + half)] = std::exp (-0.5f * (float) (i * i) / (sigma * sigma));

        // Dividing by the sum makes the weights add up to one, so a fully covered area stays at
        // 255 after blurring.
        for (auto& k : kernel)
            k /= sum;

        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
        const auto w = bitmap.width, h = bitmap.height;
        std::vector<float> source ((size_t) (w * h)), target ((size_t) (w * h));

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source[(size_t) (y * w + x)] = (float) *bitmap.getPixelPointer (x, y);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto total = 0.0f;

                // In the horizontal pass, indices are clamped to the row, so pixels past the edge
                // repeat the edge value instead of counting as empty.
                for (int i = -half; i <= half; ++i)
                    total += kernel[(size_t) (i + half)] * source[(size_t) (y * w + juce::jlimit (0, w - 1, x + i))];

                target[(size_t) (y * w + x)] = total;
            }

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto total = 0.0f;

                // The vertical pass reads the horizontal result and writes rounded bytes, clamped
                // to 0 to 255, back into the mask.
                for (int i = -half; i <= half; ++i)
                    total += kernel[(size_t) (i + half)] * target[(size_t) (juce::jlimit (0, h - 1, y + i) * w + x)];

                *bitmap.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (total));
            }
    }
}

void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                     float radius, juce::Point<float> offset)
{
    // the mask is made at the context's own pixel density, so shadows stay crisp when the
    // caller draws in scaled design units
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelRadius = radius * scale;
    // The margin is twice the blur radius in pixels plus two, which leaves room for the blur to
    // spread inside the mask. For example, radius 3 at scale 2 gives 6 pixels and a margin of 14.
    const auto margin = (int) std::ceil (pixelRadius * 2.0f) + 2;
    const auto toPixels = juce::AffineTransform::translation (offset).scaled (scale);
    const auto bounds = path.getBoundsTransformed (toPixels).getSmallestIntegerContainer().expanded (margin);

    juce::Image mask (juce::Image::SingleChannel, bounds.getWidth(), bounds.getHeight(), true);

    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        // The fill is shifted by the mask's origin so the path lands inside the mask. The draw at
        // the end shifts it back and divides by the scale to return to the caller's units.
        mg.fillPath (path, toPixels.translated ((float) -bounds.getX(), (float) -bounds.getY()));
    }

    blurAlpha (mask, pixelRadius);

    g.setColour (colour);
    // With the alpha-channel flag set, the single-channel mask is filled with the colour set just
    // before, so the colour's alpha and the blurred coverage combine.
    g.drawImageTransformed (mask, juce::AffineTransform::translation (bounds.getPosition().toFloat()).scaled (1.0f / scale), true);
}

void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour shadow,
                      float radius, float depth)
{
    // The outer rectangle is grown by three radii plus the depth plus 4, so the blurred outer edge
    // of the frame stays far outside the clipped shape.
    const auto area = path.getBounds().expanded (radius * 3.0f + depth + 4.0f);

    juce::Path outside;
    outside.addRectangle (area);
    outside.addPath (path);
    // With even-odd winding, the rectangle plus the path becomes a frame with the shape as its
    // hole. Clipped to the shape and moved down by depth, the frame's blurred shadow shows only
    // along the shape's top edge.
    outside.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    drawSoftShadow (g, outside, shadow, radius, { 0.0f, depth });

    // the lower lip of the recess catches the light
    drawSoftShadow (g, outside, juce::Colours::white.withAlpha (0.22f), 1.0f, { 0.0f, -1.2f });
}

juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
{
    return juce::ColourGradient (top, area.getCentreX(), area.getY(), bottom, area.getCentreX(), area.getBottom(), false);
}

} // namespace ArtGen
