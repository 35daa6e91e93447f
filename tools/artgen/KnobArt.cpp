/*
 * Renders a rotary knob in three layers: a fixed body image (shadows, sloped skirt, cap and an
 * optional metal insert), a pointer line drawn at a given angle, and a fixed overlay (cap sheen
 * and edge) on top. renderKnobFrame builds one angle. renderKnobStrip renders the body and overlay
 * once, then stacks numFrames square frames vertically with a new pointer in each. The style
 * functions fill a KnobStyle whose pixel radii drive every layer, so all three layers must get the
 * same style to line up.
 */
#include "KnobArt.h"

#include "ArtStyle.h"

namespace ArtGen
{

namespace
{
    // Circle built from its bounding square; centre (75, 75) with radius 52 gives a box from 23 to
    // 127 on both axes.
    juce::Path disc (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
        return p;
    }

    // Bodies below this perceived brightness get fixed greys in place of shades derived from their
    // own colour, in both the body and the overlay.
    bool isDark (juce::Colour c)
    {
        return c.getPerceivedBrightness() < 0.2f;
    }

    /** Everything below the pointer: shadow, sloped skirt and the flat cap. */
    juce::Image renderBody (const KnobStyle& s)
    {
        const auto size = (float) s.frameSize;
        const juce::Point<float> c (size * 0.5f, size * 0.5f);
        juce::Image image (juce::Image::ARGB, s.frameSize, s.frameSize, true);
        juce::Graphics g (image);

        const auto skirt = disc (c, s.skirtRadius);
        const auto skirtBox = skirt.getBounds();

        // contact shadow close in, and a wide soft one further down
        drawSoftShadow (g, skirt, juce::Colours::black.withAlpha (0.45f), size * 0.09f, { 0.0f, size * 0.05f });
        // Both shadows are drawn before the skirt, so the skirt covers their middle. Blur and drop
        // scale with frameSize: at 150 pixels the wide shadow blurs 13.5 and drops 7.5, and this
        // contact shadow blurs 3.75 and drops 1.8.
        drawSoftShadow (g, skirt, juce::Colours::black.withAlpha (0.55f), size * 0.025f, { 0.0f, size * 0.012f });

        const auto dark = isDark (s.bodyColour);
        const auto base = s.bodyColour;

        // the skirt slopes away from the light at the bottom
        const auto skirtTop    = dark ? juce::Colour (0xff55595c) : base.brighter (0.45f);
        // Dark bodies use fixed colours at both ends of the skirt gradient; other bodies derive
        // both ends from their own colour, with the bottom pushed much further from it than the
        // top.
        const auto skirtBottom = dark ? juce::Colour (0xff070808) : base.darker (1.6f);
        g.setGradientFill (verticalGradient (skirtTop, skirtBottom, skirtBox));
        g.fillPath (skirt);

        // a rim light along the upper outer edge
        {
            // Fades out from the skirt's top edge down to the centre, so only the upper half of
            // the stroke shows. The circle is pulled in 0.8 so the 1.4-wide line stays mostly
            // inside the skirt.
            juce::ColourGradient rim (juce::Colours::white.withAlpha (dark ? 0.30f : 0.40f), c.x, skirtBox.getY(),
                                      juce::Colours::white.withAlpha (0.0f), c.x, c.y, false);
            g.setGradientFill (rim);
            g.strokePath (disc (c, s.skirtRadius - 0.8f), juce::PathStrokeType (1.4f));
        }

        // the flat cap, slightly lighter towards the top, with a darker foot where it meets the skirt
        const auto cap = disc (c, s.capRadius);
        const auto capBox = cap.getBounds();
        // Unlike the skirt shadows, this one uses fixed pixel sizes on every knob size.
        drawSoftShadow (g, cap, juce::Colours::black.withAlpha (0.55f), 2.5f, { 0.0f, 1.5f });

        const auto capTop    = dark ? juce::Colour (0xff2e3134) : base.brighter (0.18f);
        const auto capBottom = dark ? juce::Colour (0xff141617) : base.darker (0.35f);
        g.setGradientFill (verticalGradient (capTop, capBottom, capBox));
        g.fillPath (cap);

        // Only styles with metalCentre get the insert, at 0.62 of the cap radius: 28.52 pixels for
        // the master knob's 46.
        if (s.metalCentre)
        {
            const auto insert = disc (c, s.capRadius * 0.62f);
            const auto box = insert.getBounds();
            drawInnerShadow (g, insert, juce::Colours::black.withAlpha (0.7f), 2.0f, 1.2f);
            g.setGradientFill (verticalGradient (juce::Colour (0xff9a9c9d), juce::Colour (0xff3c3e40), box));
            g.fillPath (insert);

            // satin finish: fine concentric rings, lighter and darker in turn
            for (auto r = s.capRadius * 0.62f - 1.5f; r > 2.0f; r -= 2.0f)
            {
                // Each pass lowers r by 2, so (int)(r / 2) drops by one and its parity flips. For
                // the master knob r starts at 27.02 (13, dark), then 25.02 (12, light), and stops
                // once r is 2 or less.
                const auto shade = ((int) (r / 2.0f) % 2 == 0) ? juce::Colours::white.withAlpha (0.035f)
                                                                 : juce::Colours::black.withAlpha (0.045f);
                g.setColour (shade);
                g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 1.0f);
            }

            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.strokePath (insert, juce::PathStrokeType (1.0f));
        }

        return image;
    }

    /** Drawn over the pointer: the cap's sheen and its edge, so light and edges stay put while
        the painted line turns under them. */
    juce::Image renderOverlay (const KnobStyle& s)
    {
        const auto size = (float) s.frameSize;
        const juce::Point<float> c (size * 0.5f, size * 0.5f);
        juce::Image image (juce::Image::ARGB, s.frameSize, s.frameSize, true);
        juce::Graphics g (image);

        const auto dark = isDark (s.bodyColour);
        const auto cap = disc (c, s.capRadius);

        // broad soft sheen on the upper half of the cap: an elliptical gradient that fades out
        // completely inside its own ellipse
        {
            // The saved state ends the cap clip with this block, so the edge strokes below are not
            // clipped to the cap.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cap);
            const auto sheenCentre = c.translated (0.0f, -s.capRadius * 0.5f);
            const auto radius = s.capRadius * 0.75f;
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (dark ? 0.15f : 0.22f), 0.0f, 0.0f,
                                        juce::Colours::white.withAlpha (0.0f), radius, 0.0f, true);
            sheen.addColour (0.5, juce::Colours::white.withAlpha (dark ? 0.07f : 0.10f));
            // The gradient is built around the origin, then stretched 1.45 times wide and moved
            // half a cap radius above centre. For the large knob's 39-pixel cap this gives an
            // ellipse about 42.4 by 29.25 pixels, 19.5 above the middle, that is clear at its rim.
            const auto stretch = juce::AffineTransform::scale (1.45f, 1.0f).translated (sheenCentre);
            juce::FillType fill (sheen);
            fill.transform = stretch;
            g.setFillType (fill);
            g.fillRect (cap.getBounds());
        }

        // the cap's edge: a dark line, lit along its upper half
        g.setColour (juce::Colours::black.withAlpha (dark ? 0.65f : 0.45f));
        g.strokePath (disc (c, s.capRadius), juce::PathStrokeType (1.2f));

        // The highlight fades from the cap's top to just below its centre and is stroked 1.1
        // pixels inside the dark edge line, so the two lines lie side by side.
        juce::ColourGradient edge (juce::Colours::white.withAlpha (dark ? 0.28f : 0.45f), c.x, c.y - s.capRadius,
                                   juce::Colours::white.withAlpha (0.0f), c.x, c.y + s.capRadius * 0.1f, false);
        g.setGradientFill (edge);
        g.strokePath (disc (c, s.capRadius - 1.1f), juce::PathStrokeType (1.0f));

        return image;
    }

    void drawPointer (juce::Graphics& g, const KnobStyle& s, float angle)
    {
        const auto size = (float) s.frameSize;
        const juce::Point<float> c (size * 0.5f, size * 0.5f);
        const auto length = s.pointerOuter - s.pointerInner;

        juce::Path pointer;
        // The line is built pointing straight up from the origin, from y = -pointerOuter to
        // -pointerInner with fully rounded ends, then rotated and moved to the centre. For the
        // large knob it runs 16 to 49 pixels out: 33 long and 6 wide.
        pointer.addRoundedRectangle (-s.pointerWidth * 0.5f, -s.pointerOuter, s.pointerWidth, length, s.pointerWidth * 0.5f);
        pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (c));

        drawSoftShadow (g, pointer, juce::Colours::black.withAlpha (0.35f), 1.2f, { 0.0f, 0.6f });

        // light from above in screen space, whichever way the line points
        const juce::Rectangle<float> knob (c.x - s.skirtRadius, c.y - s.skirtRadius, s.skirtRadius * 2.0f, s.skirtRadius * 2.0f);
        // The gradient spans the skirt's full height, so a line pointing up takes the lighter end
        // and one pointing down takes the darker.
        g.setGradientFill (verticalGradient (s.pointerColour.brighter (0.12f), s.pointerColour.darker (0.28f), knob));
        g.fillPath (pointer);
    }
}

juce::Image renderKnobFrame (const KnobStyle& style, float angle)
{
    // The order matters: body, then pointer, then overlay, so the sheen and cap edge lie over the
    // line.
    const auto body = renderBody (style);
    const auto overlay = renderOverlay (style);

    juce::Image frame (juce::Image::ARGB, style.frameSize, style.frameSize, true);
    juce::Graphics g (frame);
    g.drawImageAt (body, 0, 0);
    drawPointer (g, style, angle);
    g.drawImageAt (overlay, 0, 0);
    return frame;
}

juce::Image renderKnobStrip (const KnobStyle& style)
{
    const auto body = renderBody (style);
    const auto overlay = renderOverlay (style);

    juce::Image strip (juce::Image::ARGB, style.frameSize, style.frameSize * numFrames, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip keeps each frame's drawing, including the pointer's soft shadow, inside its own
        // square. The origin shift lets frame-local drawing land at y = frame * frameSize, e.g.
        // 300 for frame 2 of a 150-pixel strip.
        g.reduceClipRegion (0, frame * style.frameSize, style.frameSize, style.frameSize);
        g.setOrigin (0, frame * style.frameSize);
        g.drawImageAt (body, 0, 0);
        drawPointer (g, style, angleForFrame (frame));
        g.drawImageAt (overlay, 0, 0);
    }

    return strip;
}

// Large knobs share one fixed body colour and carry the band colour on the pointer. The line runs
// past the 39-pixel cap onto the 52-pixel skirt.
KnobStyle largeKnobStyle (juce::Colour pointer)
{
    KnobStyle s;
    s.frameSize = 150;
    s.skirtRadius = 52.0f;
    s.capRadius = 39.0f;
    s.bodyColour = juce::Colour (0xff1a1c1d);
    s.pointerColour = pointer;
    s.pointerWidth = 6.0f;
    s.pointerInner = 16.0f;
    s.pointerOuter = 49.0f;
    return s;
}

// Small knobs swap this around: the band colour is the body, so isDark decides per band how it is
// shaded, while the pointer colour is fixed.
KnobStyle smallKnobStyle (juce::Colour body)
{
    KnobStyle s;
    s.frameSize = 122;
    s.skirtRadius = 41.0f;
    s.capRadius = 31.0f;
    s.bodyColour = body;
    s.pointerColour = juce::Colour (0xfff6f3ec);
    s.pointerWidth = 5.0f;
    s.pointerInner = 12.0f;
    s.pointerOuter = 38.5f;
    return s;
}

// The master knob's pointer starts at 31, outside the 28.52-pixel insert, and ends at 57, within
// the 60-pixel skirt.
KnobStyle masterKnobStyle()
{
    KnobStyle s;
    s.frameSize = 168;
    s.skirtRadius = 60.0f;
    s.capRadius = 46.0f;
    s.bodyColour = juce::Colour (0xff1a1c1d);
    s.pointerColour = juce::Colour (0xffeee3c6);
    s.pointerWidth = 7.0f;
    s.pointerInner = 31.0f;
    s.pointerOuter = 57.0f;
    s.metalCentre = true;
    return s;
}

} // namespace ArtGen
