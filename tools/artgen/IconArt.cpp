/*
 * Draws the switch lenses, toolbar icons and padlocks as images. renderIcon asks iconSize for the
 * image size and iconPath for a shape built to fit that size. It then adds a drop shadow and, when
 * on, a glow, and fills the shape with a vertical gradient. renderSwitchPlate builds a lens from
 * layers, each painted over the last: housing, coloured lens, glow, inner shadow, gloss and edge
 * strokes. padlockPath serves both the orange lock indicator and the grey menu lock at different
 * scales.
 */
#include "IconArt.h"

#include "ArtStyle.h"

namespace ArtGen
{

//==============================================================================
juce::Image renderSwitchPlate (juce::Colour colour, bool lit, bool offIsGrey)
{
    // The housing sits at 3, 2 in a 130 x 52 image, leaving room below it for a shadow offset by
    // 2.5 with a 4-unit blur.
    juce::Image image (juce::Image::ARGB, 130, 52, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> housing (3.0f, 2.0f, 124.0f, 45.0f);
    juce::Path housingPath;
    housingPath.addRoundedRectangle (housing, 8.0f);

    drawSoftShadow (g, housingPath, juce::Colours::black.withAlpha (0.5f), 4.0f, { 0.0f, 2.5f });

    // the black housing around the lens, lit from above
    g.setGradientFill (verticalGradient (juce::Colour (0xff3a3d3f), juce::Colour (0xff0b0c0d), housing));
    g.fillPath (housingPath);

    const auto lens = housing.reduced (4.0f, 4.0f);
    juce::Path lensPath;
    lensPath.addRoundedRectangle (lens, 5.0f);

    juce::Colour top, bottom;

    // There are three lens looks. Lit brightens and darkens the given colour. Unlit with offIsGrey
    // uses a fixed grey that ignores the colour. Otherwise the colour is dimmed to 75 percent
    // saturation and 38 percent brightness.
    if (lit)
    {
        top = colour.brighter (0.30f);
        bottom = colour.darker (0.25f);
    }
    else if (offIsGrey)
    {
        top = juce::Colour (0xff6b6e70);
        bottom = juce::Colour (0xff3a3c3e);
    }
    else
    {
        const auto dim = colour.withMultipliedSaturation (0.75f).withMultipliedBrightness (0.38f);
        top = dim.brighter (0.25f);
        bottom = dim.darker (0.45f);
    }

    g.setGradientFill (verticalGradient (top, bottom, lens));
    g.fillPath (lensPath);

    if (lit)
    {
        // light from behind the lens, strongest in the middle
        const auto centre = lens.getCentre();
        // The radial gradient runs from the origin out to 0.62 of the lens height. The transform
        // stretches it 2.4 times sideways and moves it to the lens centre. With the 37-unit lens,
        // the glow reaches about 23 units vertically and 55 horizontally, inside the lens's
        // 116-unit width.
        juce::ColourGradient glow (juce::Colours::white.withAlpha (0.42f), 0.0f, 0.0f,
                                   juce::Colours::white.withAlpha (0.0f), lens.getHeight() * 0.62f, 0.0f, true);
        glow.addColour (0.45, juce::Colours::white.withAlpha (0.18f));
        juce::FillType fill (glow);
        fill.transform = juce::AffineTransform::scale (2.4f, 1.0f).translated (centre);

        // The clip keeps the glow on the lens and off the housing.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (lensPath);
        g.setFillType (fill);
        g.fillRect (lens);
    }

    // the lens sits a little below the housing: shade its top edge
    drawInnerShadow (g, lensPath, juce::Colours::black.withAlpha (lit ? 0.45f : 0.7f), 2.5f, 1.5f);

    // gloss on the upper half of the lens
    {
        juce::Path gloss;
        // The gloss starts 1.5 units below the lens top and 2 units in from each side, and covers
        // 46 percent of the lens height, about 17 units.
        const auto area = lens.reduced (2.0f, 1.5f).withHeight (lens.getHeight() * 0.46f);
        gloss.addRoundedRectangle (area, 4.0f);
        g.setGradientFill (verticalGradient (juce::Colours::white.withAlpha (lit ? 0.30f : 0.13f),
                                             juce::Colours::white.withAlpha (0.02f), area));
        g.fillPath (gloss);
    }

    // housing edges: a dark outline and a light upper lip
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (housingPath, juce::PathStrokeType (1.2f));

    juce::Path lip;
    // The lip is 1.2 units inside the housing. Its gradient spans only the housing's upper half
    // and stays transparent below, so the light line fades out by the middle.
    lip.addRoundedRectangle (housing.reduced (1.2f), 7.0f);
    g.setGradientFill (verticalGradient (juce::Colours::white.withAlpha (0.22f), juce::Colours::white.withAlpha (0.0f),
                                         housing.withHeight (housing.getHeight() * 0.5f)));
    g.strokePath (lip, juce::PathStrokeType (1.0f));

    return image;
}

//==============================================================================
namespace
{
    juce::Path arrowPath (bool up, juce::Rectangle<float> box)
    {
        const auto c = box.getCentre();
        // The triangle is 20 units wide and 11 high, centred in the box. Up puts the apex above
        // the base, down puts it below.
        const auto halfWidth = 10.0f, halfHeight = 5.5f;
        juce::Path p;

        if (up)
            p.addTriangle (c.x - halfWidth, c.y + halfHeight, c.x + halfWidth, c.y + halfHeight, c.x, c.y - halfHeight);
        else
            p.addTriangle (c.x - halfWidth, c.y - halfHeight, c.x + halfWidth, c.y - halfHeight, c.x, c.y + halfHeight);

        // soften the corners a touch so the triangle reads as a machined key
        return p.createPathWithRoundedCorners (1.5f);
    }

    juce::Path floppyPath (juce::Rectangle<float> box)
    {
        const auto c = box.getCentre();
        const juce::Rectangle<float> body (c.x - 17.0f, c.y - 17.0f, 34.0f, 34.0f);

        juce::Path outline;
        outline.startNewSubPath (body.getX(), body.getY());
        outline.lineTo (body.getRight() - 7.0f, body.getY());
        // The outline is a 34-unit square with its top-right corner cut off 7 units along each
        // side.
        outline.lineTo (body.getRight(), body.getY() + 7.0f);
        outline.lineTo (body.getRight(), body.getBottom());
        outline.lineTo (body.getX(), body.getBottom());
        outline.closeSubPath();
        auto p = outline.createPathWithRoundedCorners (3.0f);

        // cut-outs: the metal shutter window and the label
        p.addRoundedRectangle (body.getX() + 8.0f, body.getY() + 3.0f, 15.0f, 10.0f, 1.5f);
        p.addRoundedRectangle (body.getX() + 5.0f, body.getY() + 18.0f, 24.0f, 13.0f, 2.0f);
        // With even-odd filling, the shutter window and the label become holes in the body.
        p.setUsingNonZeroWinding (false);

        // the shutter's slot, inside the window again
        p.addRectangle (body.getX() + 17.0f, body.getY() + 5.0f, 4.0f, 6.0f);
        // The slot lies wholly inside the window, so it is covered three times and filled again
        // under even-odd.
        return p;
    }

    juce::Path binPath (juce::Rectangle<float> box)
    {
        const auto c = box.getCentre();
        juce::Path p;

        // handle and lid
        p.addRoundedRectangle (c.x - 5.0f, c.y - 19.0f, 10.0f, 5.0f, 1.5f);
        p.addRoundedRectangle (c.x - 15.0f, c.y - 15.0f, 30.0f, 4.5f, 2.0f);

        // the body narrows slightly towards the bottom
        juce::Path body;
        body.startNewSubPath (c.x - 13.0f, c.y - 8.5f);
        body.lineTo (c.x + 13.0f, c.y - 8.5f);
        body.lineTo (c.x + 11.0f, c.y + 18.0f);
        body.lineTo (c.x - 11.0f, c.y + 18.0f);
        body.closeSubPath();
        p.addPath (body.createPathWithRoundedCorners (3.0f));

        // three vertical slots
        for (auto dx : { -6.0f, 0.0f, 6.0f })
            p.addRoundedRectangle (c.x + dx - 1.5f, c.y - 4.0f, 3.0f, 18.0f, 1.5f);

        // The three slots lie inside the body, so even-odd filling turns them into holes.
        p.setUsingNonZeroWinding (false);
        return p;
    }

    juce::Path diePath (juce::Rectangle<float> box)
    {
        const auto c = box.getCentre();
        juce::Path p;
        p.addRoundedRectangle (c.x - 17.0f, c.y - 17.0f, 34.0f, 34.0f, 6.0f);

        const auto pip = 6.4f;
        const juce::Point<float> pips[] = { { -9.0f, -9.0f }, { 9.0f, -9.0f }, { 0.0f, 0.0f }, { -9.0f, 9.0f }, { 9.0f, 9.0f } };

        for (auto o : pips)
            p.addEllipse (c.x + o.x - pip * 0.5f, c.y + o.y - pip * 0.5f, pip, pip);

        // Each pip lies inside the square, so even-odd filling cuts it out, leaving five round
        // holes 9 units from the centre on the diagonals.
        p.setUsingNonZeroWinding (false);
        return p;
    }

    juce::Path bellPath (juce::Rectangle<float> box)
    {
        const auto c = box.getCentre();
        juce::Path p;

        // the bell: a dome over straight flanks flaring into a lip
        p.startNewSubPath (c.x, c.y - 13.0f);
        p.cubicTo (c.x + 7.5f, c.y - 13.0f, c.x + 9.0f, c.y - 7.0f, c.x + 9.0f, c.y - 1.0f);
        p.cubicTo (c.x + 9.0f, c.y + 4.0f, c.x + 10.0f, c.y + 6.5f, c.x + 13.0f, c.y + 8.5f);
        p.lineTo (c.x - 13.0f, c.y + 8.5f);
        p.cubicTo (c.x - 10.0f, c.y + 6.5f, c.x - 9.0f, c.y + 4.0f, c.x - 9.0f, c.y - 1.0f);
        p.cubicTo (c.x - 9.0f, c.y - 7.0f, c.x - 7.5f, c.y - 13.0f, c.x, c.y - 13.0f);
        p.closeSubPath();

        // the knob on top and the clapper below
        p.addEllipse (c.x - 2.0f, c.y - 16.0f, 4.0f, 4.0f);
        // JUCE measures angles clockwise from 12 o'clock, so the segment from half pi to one and a
        // half pi is the lower half of a circle centred 11 units below centre. That puts it just
        // below the lip at 8.5.
        p.addPieSegment (c.x - 4.0f, c.y + 7.0f, 8.0f, 8.0f,
                         juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi * 3.0f, 0.0f);
        return p;
    }

    juce::Path barsPath (juce::Rectangle<float> box)
    {
        const auto c = box.getCentre();
        juce::Path p;

        for (auto dy : { -8.0f, 0.0f, 8.0f })
            p.addRoundedRectangle (c.x - 12.0f, c.y + dy - 2.0f, 24.0f, 4.0f, 2.0f);

        return p;
    }

    juce::Path powerPath (juce::Rectangle<float> box)
    {
        const auto c = box.getCentre();
        const auto radius = 11.0f;
        const auto gap = 0.62f;   // radians left open on each side of the top

        juce::Path arc;
        // The arc runs clockwise from 0.62 radians to 2 pi minus 0.62, leaving about 71 degrees
        // open around 12 o'clock for the stem. It is centred one unit below the box centre.
        arc.addCentredArc (c.x, c.y + 1.0f, radius, radius, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);

        juce::Path p;
        juce::PathStrokeType (3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, arc);

        juce::Path stem;
        stem.startNewSubPath (c.x, c.y - 13.0f);
        stem.lineTo (c.x, c.y - 1.0f);
        juce::Path stroked;
        // The arc and the stem are stroked separately into outlines 3.6 units wide with rounded
        // caps. Their union is then filled like any other icon shape.
        juce::PathStrokeType (3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, stem);
        p.addPath (stroked);
        return p;
    }

    juce::Rectangle<int> iconSize (Icon icon)
    {
        // The switch names every enumerator. Bell, bars and power break out to the 40 x 40 default
        // after it, so the function always returns a size.
        switch (icon)
        {
            case Icon::arrowUp:
            case Icon::arrowDown:   return { 42, 24 };
            case Icon::floppy:
            case Icon::bin:
            case Icon::die:         return { 62, 50 };
            case Icon::bell:
            case Icon::bars:
            case Icon::power:       break;
        }

        return { 40, 40 };
    }

    juce::Path iconPath (Icon icon, juce::Rectangle<float> box)
    {
        // Power breaks out of the switch and is drawn after it, so every path returns a shape.
        switch (icon)
        {
            case Icon::arrowUp:     return arrowPath (true, box);
            case Icon::arrowDown:   return arrowPath (false, box);
            case Icon::floppy:      return floppyPath (box);
            case Icon::bin:         return binPath (box);
            case Icon::die:         return diePath (box);
            case Icon::bell:        return bellPath (box);
            case Icon::bars:        return barsPath (box);
            case Icon::power:       break;
        }

        return powerPath (box);
    }

    juce::Path padlockPath (juce::Rectangle<float> box, bool closed, float scale)
    {
        const auto c = box.getCentre();
        const auto bodyWidth = 16.0f * scale, bodyHeight = 12.0f * scale;
        const juce::Rectangle<float> body (c.x - bodyWidth * 0.5f, c.y - 1.0f * scale, bodyWidth, bodyHeight);

        juce::Path shackle;
        const auto radius = 5.0f * scale;
        // Closed centres the shackle over the body and runs its left leg down into the body. Open
        // moves the shackle 5 units right (times scale) and stops the left leg 3 units above the
        // body.
        const auto shackleX = closed ? c.x : c.x + 5.0f * scale;
        const auto top = body.getY() - 9.0f * scale;
        shackle.startNewSubPath (shackleX - radius, closed ? body.getY() + 1.0f : body.getY() - 3.0f * scale);
        shackle.lineTo (shackleX - radius, top + radius);
        shackle.addCentredArc (shackleX, top + radius, radius, radius, 0.0f,
                               -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
        shackle.lineTo (shackleX + radius, body.getY() + 1.0f);

        juce::Path p;
        juce::PathStrokeType (2.6f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::butt).createStrokedPath (p, shackle);
        p.addRoundedRectangle (body, 2.2f * scale);
        p.setUsingNonZeroWinding (true);

        // the keyhole
        juce::Path keyhole;
        keyhole.addEllipse (c.x - 1.7f * scale, body.getY() + 3.0f * scale, 3.4f * scale, 3.4f * scale);
        keyhole.addRectangle (c.x - 0.8f * scale, body.getY() + 5.0f * scale, 1.6f * scale, 4.0f * scale);

        juce::Path result;
        result.addPath (p);
        result.addPath (keyhole);
        // Even-odd filling of the combined path turns the keyhole, which lies inside the body,
        // into a hole.
        result.setUsingNonZeroWinding (false);
        return result;
    }
}

juce::Image renderIcon (Icon icon, bool on)
{
    const auto size = iconSize (icon);
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    // The box is the whole image at the origin, so each shape is centred in its own image.
    const auto path = iconPath (icon, size.toFloat());

    // A tight dark shadow is drawn below the shape. Icons that are on also get a wider glow in the
    // on colour with no offset, before the fill covers the shape itself.
    drawSoftShadow (g, path, juce::Colours::black.withAlpha (0.8f), 1.5f, { 0.0f, 1.2f });

    if (on)
        drawSoftShadow (g, path, Colours::iconOn.withAlpha (0.45f), 4.0f, {});

    const auto colour = on ? Colours::iconOn : Colours::iconOff;
    g.setGradientFill (verticalGradient (colour.brighter (0.15f), colour.darker (0.12f), path.getBounds()));
    g.fillPath (path);
    return image;
}

juce::Image renderLockIndicator()
{
    juce::Image image (juce::Image::ARGB, 26, 26, true);
    juce::Graphics g (image);
    // The padlock's box is one unit shorter than the 26-unit image.
    const auto path = padlockPath ({ 0.0f, 0.0f, 26.0f, 25.0f }, true, 1.0f);

    drawSoftShadow (g, path, juce::Colours::black.withAlpha (0.7f), 1.2f, { 0.0f, 0.8f });
    g.setGradientFill (verticalGradient (Colours::lockOrange.brighter (0.25f), Colours::lockOrange.darker (0.3f), path.getBounds()));
    g.fillPath (path);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (path, juce::PathStrokeType (0.6f));
    return image;
}

juce::Image renderMenuLock (bool closed)
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    // The menu lock is a flat grey fill with no shadow, drawn at 0.92 of full size.
    const auto path = padlockPath ({ 0.0f, 0.0f, 24.0f, 24.0f }, closed, 0.92f);
    g.setColour (Colours::menuGrey);
    g.fillPath (path);
    return image;
}

} // namespace ArtGen
