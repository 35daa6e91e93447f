/*
 * Paints the window's background at twice its size. renderBackground scales the context by 2 so
 * all drawing stays in 720 x 346 design units. It then fills the chassis, draws the top bar, the
 * five panels, and finally the knob wells and switch seats on top of the panels. One seeded Random
 * is handed to each panel in turn, so the brushing and the screw turns repeat exactly from run to
 * run. Any change to panel heights or to the order of drawing shifts every later random value.
 */
#include "BackgroundArt.h"

#include "ArtStyle.h"

namespace ArtGen
{

namespace
{
    // The window's layout, in its 720 x 346 design space: where the knobs and switches stand.
    struct KnobSpot     { float x, y, size; };
    struct SwitchSpot   { float x, y; };

    struct Panel
    {
        float left, right;
        juce::Colour accent;
    };

    // Each knob spot gives the top-left corner of the knob's square and its side length;
    // drawKnobSeat centres on the middle of it. For example, the first large knob is centred at
    // 80.5, 207.5.
    const KnobSpot largeKnobs[] = { { 43, 170, 75 }, { 180, 170, 75 }, { 320, 170, 75 }, { 458, 170, 75 } };
    const KnobSpot smallKnobs[] = { { 50, 86, 61 }, { 158, 86, 61 }, { 218, 86, 61 }, { 296, 86, 61 },
                                    { 355, 86, 61 }, { 464, 86, 61 } };
    const KnobSpot masterKnob { 595, 89, 84 };
    // Each switch spot is a top-left corner; the seat starts 1.5 units above and left of it.
    const SwitchSpot switches[] = { { 48, 276 }, { 185, 276 }, { 324, 276 }, { 463, 276 }, { 605, 208 }, { 605, 276 } };

    // Only the horizontal extent varies between panels. Neighbours leave a 4-unit gap, for example
    // 148 to 152, and all panels share the vertical span from panelTop to panelBottom.
    const Panel panels[] = { {  12.0f, 148.0f, Colours::green },
                             { 152.0f, 284.0f, Colours::red },
                             { 288.0f, 425.0f, Colours::orange },
                             { 429.0f, 562.0f, Colours::blue },
                             { 566.0f, 709.0f, Colours::cream } };

    // Vertically, the bar ends at 38, the panels start at 42, each title strip covers 42 to 64,
    // and the panel faces run down to 338.
    constexpr float topBarHeight = 38.0f;
    constexpr float panelTop = 42.0f;
    constexpr float titleBottom = 64.0f;
    constexpr float panelBottom = 338.0f;
    constexpr float panelRadius = 4.0f;

    void drawTopBar (juce::Graphics& g)
    {
        const juce::Rectangle<float> bar (0.0f, 0.0f, 720.0f, topBarHeight);
        g.setGradientFill (verticalGradient (Colours::topBarTop, Colours::topBarBottom, bar));
        g.fillRect (bar);

        // These hairlines are half a unit high, one device pixel at the 2x scale: a faint
        // highlight on top, a dark line under the bar, and a fainter highlight just below that.
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (0.0f, 0.0f, 720.0f, 0.5f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (0.0f, topBarHeight, 720.0f, 0.5f);
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRect (0.0f, topBarHeight + 0.5f, 720.0f, 0.5f);
    }

    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float turn)
    {
        const auto r = 3.2f;
        juce::Path head;
        head.addEllipse (centre.x - r, centre.y - r, r * 2.0f, r * 2.0f);

        // The recess is 0.8 units wider than the head, so a shaded ring stays visible around the
        // head painted over it.
        drawInnerShadow (g, [&] { juce::Path p; p.addEllipse (centre.x - r - 0.8f, centre.y - r - 0.8f, (r + 0.8f) * 2.0f, (r + 0.8f) * 2.0f); return p; }(),
                         juce::Colours::black.withAlpha (0.35f), 1.0f, 0.5f);
        drawSoftShadow (g, head, juce::Colours::black.withAlpha (0.35f), 0.8f, { 0.0f, 0.5f });
        g.setGradientFill (verticalGradient (juce::Colour (0xffe9e8e4), juce::Colour (0xff8d8b86), head.getBounds()));
        g.fillPath (head);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (head, juce::PathStrokeType (0.35f));

        // a cross slot, turned a little differently on every screw
        juce::Path slot;
        // The cross is built around the origin, so the rotation turns it about its own centre
        // before it is moved onto the screw.
        slot.addRoundedRectangle (-r * 0.72f, -0.45f, r * 1.44f, 0.9f, 0.3f);
        slot.addRoundedRectangle (-0.45f, -r * 0.72f, 0.9f, r * 1.44f, 0.3f);
        g.setColour (juce::Colour (0xff55534f));
        g.fillPath (slot, juce::AffineTransform::rotation (turn).translated (centre));
    }

    void drawPanel (juce::Graphics& g, const Panel& panel, juce::Random& random)
    {
        const juce::Rectangle<float> plate (panel.left, panelTop, panel.right - panel.left, panelBottom - panelTop);
        juce::Path platePath;
        platePath.addRoundedRectangle (plate, panelRadius);

        drawSoftShadow (g, platePath, juce::Colours::black.withAlpha (0.6f), 3.0f, { 0.0f, 1.5f });

        // the light face with a fine horizontal brushing: one shade per pixel row, so it costs
        // almost nothing in the compressed picture
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (platePath);
            g.setGradientFill (verticalGradient (Colours::panelTop, Colours::panelBottom, plate));
            g.fillRect (plate);

            // Each half-unit row is one device pixel and draws one random value. A positive value
            // lightens the row by up to 10 percent; a negative value darkens it by up to 3.5
            // percent.
            for (auto y = plate.getY(); y < plate.getBottom(); y += 0.5f)
            {
                const auto shade = random.nextFloat() * 2.0f - 1.0f;
                g.setColour (shade > 0.0f ? juce::Colours::white.withAlpha (shade * 0.10f)
                                          : juce::Colours::black.withAlpha (-shade * 0.035f));
                g.fillRect (plate.getX(), y, plate.getWidth(), 0.5f);
            }

            // the dark title strip across the top of the panel
            const juce::Rectangle<float> strip (plate.getX(), plate.getY(), plate.getWidth(), titleBottom - panelTop);
            g.setGradientFill (verticalGradient (Colours::stripTop, Colours::stripBottom, strip));
            g.fillRect (strip);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRect (strip.getX(), strip.getY(), strip.getWidth(), 0.5f);

            // a hairline in the band's colour under the title, and the step down to the face
            g.setColour (panel.accent.withAlpha (0.9f));
            // The accent line fills the last unit of the strip. Below it, a dark half-unit line
            // and a light half-unit line form the step down to the face.
            g.fillRect (strip.getX(), strip.getBottom() - 1.0f, strip.getWidth(), 1.0f);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRect (strip.getX(), strip.getBottom(), strip.getWidth(), 0.5f);
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.fillRect (strip.getX(), strip.getBottom() + 0.5f, strip.getWidth(), 0.5f);

            // darker towards the lower corners, as if the light fell from above the rack
            juce::ColourGradient vignette (juce::Colours::black.withAlpha (0.0f), plate.getCentreX(), titleBottom + 40.0f,
                                           juce::Colours::black.withAlpha (0.10f), plate.getCentreX(), plate.getBottom(), false);
            g.setGradientFill (vignette);
            // The vignette is fully transparent until 40 units below the strip and reaches 10
            // percent black at the plate's bottom. It covers only the face under the strip.
            g.fillRect (plate.withTop (titleBottom + 1.0f));
        }

        // The outline is drawn after the clip is restored, so the half of the stroke lying outside
        // the plate is not cut away.
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.strokePath (platePath, juce::PathStrokeType (0.5f));

        const auto inset = 7.0f;

        // Four screws sit on the face below the title strip, 7 units in from each corner. Each
        // screw takes the next random value as a turn between 0 and pi.
        for (auto x : { plate.getX() + inset, plate.getRight() - inset })
            for (auto y : { titleBottom + inset, plate.getBottom() - inset })
                drawScrew (g, { x, y }, random.nextFloat() * juce::MathConstants<float>::pi);
    }

    /** A shallow round well for a knob, with its scale of ticks printed around it. */
    void drawKnobSeat (juce::Graphics& g, const KnobSpot& knob, float wellRadius, float tickInner, float tickOuter, int ticks)
    {
        const juce::Point<float> c (knob.x + knob.size * 0.5f, knob.y + knob.size * 0.5f);

        juce::Path well;
        well.addEllipse (c.x - wellRadius, c.y - wellRadius, wellRadius * 2.0f, wellRadius * 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        g.fillPath (well);
        drawInnerShadow (g, well, juce::Colours::black.withAlpha (0.45f), 2.0f, 1.0f);

        for (int i = 0; i < ticks; ++i)
        {
            // Ticks share the knob frames' sweep. With 11 ticks the first points down-left, the
            // last points down-right, and they are 27 degrees apart.
            const auto angle = sweepStart + (sweepEnd - sweepStart) * (float) i / (float) (ticks - 1);
            // The ends are major ticks. The middle one is major only when the count is odd: with
            // 11 ticks, i = 5 passes the test because 10 equals 10.
            const auto major = i == 0 || i == ticks - 1 || i * 2 == ticks - 1;
            const auto outer = major ? tickOuter + 1.0f : tickOuter;

            juce::Path tick;
            // The tick is built pointing straight up from the origin, between radii tickInner and
            // outer, so rotating by the angle and translating to the centre places it on the
            // scale.
            tick.addRoundedRectangle (-0.6f, -outer, 1.2f, outer - tickInner, 0.6f);
            g.setColour (Colours::ink.withAlpha (major ? 0.9f : 0.6f));
            g.fillPath (tick, juce::AffineTransform::rotation (angle).translated (c));
        }
    }

    void drawSwitchSeat (juce::Graphics& g, const SwitchSpot& spot)
    {
        const juce::Rectangle<float> seat (spot.x - 1.5f, spot.y - 1.5f, 68.0f, 29.0f);
        juce::Path path;
        path.addRoundedRectangle (seat, 5.5f);
        g.setColour (juce::Colours::black.withAlpha (0.10f));
        g.fillPath (path);
        drawInnerShadow (g, path, juce::Colours::black.withAlpha (0.5f), 2.0f, 1.0f);
    }
}

// Each seat size gets its own well radius and tick ring: 28.5 with ticks from 31 to 34 for large
// knobs, 22.5 with 24.5 to 27 for small ones, and 32.5 with 35 to 38.5 for the master knob.
juce::Image renderBackground()
{
    // The image is RGB with no alpha channel, because the whole area is covered by the chassis
    // fill.
    juce::Image image (juce::Image::RGB, 1440, 692, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    g.setGradientFill (verticalGradient (Colours::chassis.brighter (0.1f), Colours::chassis, { 0.0f, 0.0f, 720.0f, 346.0f }));
    g.fillRect (0.0f, 0.0f, 720.0f, 346.0f);

    drawTopBar (g);

    // The seed is fixed so the output is repeatable.
    juce::Random random (0x51a7e);

    for (const auto& panel : panels)
        drawPanel (g, panel, random);

    for (const auto& knob : largeKnobs)
        drawKnobSeat (g, knob, 28.5f, 31.0f, 34.0f, 11);

    for (const auto& knob : smallKnobs)
        drawKnobSeat (g, knob, 22.5f, 24.5f, 27.0f, 11);

    drawKnobSeat (g, masterKnob, 32.5f, 35.0f, 38.5f, 11);

    for (const auto& spot : switches)
        drawSwitchSeat (g, spot);

    return image;
}

} // namespace ArtGen
