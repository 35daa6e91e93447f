/*  qm_artgen: renders every picture the plug-in embeds.

        qm_artgen <output folder> [--preview <file.png>]

    writes the PNG and SVG files into the folder (resources/art in the repository) and prints
    each file's size. With --preview it also writes a sheet of every picture on its intended
    background, for checking by eye. Rendering is deterministic: running it again on the same
    JUCE version gives the same files.
*/

#include "ArtStyle.h"
#include "BackgroundArt.h"
#include "IconArt.h"
#include "KnobArt.h"
#include "PngWriter.h"
#include "SvgArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

using namespace ArtGen;

namespace
{
    // Collects the results of every write. total sums the sizes read back from disk, and ok turns
    // false after the first failed write, which main turns into exit code 1.
    struct Output
    {
        juce::File folder;
        juce::int64 total = 0;
        bool ok = true;

        // Each file gets one line with its size right-aligned in nine columns. A write that
        // returned false is still listed, with a FAILED mark.
        void report (const juce::File& file, bool written)
        {
            ok = ok && written;
            total += file.getSize();
            std::cout << juce::String (file.getSize()).paddedLeft (' ', 9) << "  " << file.getFileName() << (written ? "" : "  (FAILED)") << "\n";
        }

        void png (const juce::String& name, const juce::Image& image)
        {
            const auto file = folder.getChildFile (name + ".png");
            report (file, writePng (image, file));
        }

        // Knob strips go through writePalettePng instead of writePng; both kinds get the .png
        // extension added to the name.
        void strip (const juce::String& name, const juce::Image& image)
        {
            const auto file = folder.getChildFile (name + ".png");
            report (file, writePalettePng (image, file));
        }

        // Writes the text with no byte-order mark and with \n line endings on every platform. The
        // name is used as given, so it must carry its own extension.
        void text (const juce::String& name, const juce::String& content)
        {
            const auto file = folder.getChildFile (name);
            report (file, file.replaceWithText (content, false, false, "\n"));
        }
    };

    // Maps each icon to the stem of its two files, which add _off or _on and .png. Icon::power
    // breaks out to the final return, so every path returns a name.
    const char* iconName (Icon icon)
    {
        switch (icon)
        {
            case Icon::arrowUp:     return "icon_arrow_up";
            case Icon::arrowDown:   return "icon_arrow_down";
            case Icon::floppy:      return "icon_save";
            case Icon::bin:         return "icon_delete";
            case Icon::die:         return "icon_random";
            case Icon::bell:        return "icon_news";
            case Icon::bars:        return "icon_more";
            case Icon::power:       break;
        }

        return "icon_power";
    }

    // Drives both the render loop in main and the icon row of the preview, so an icon left out
    // here gets neither files nor a preview slot.
    constexpr Icon allIcons[] = { Icon::arrowUp, Icon::arrowDown, Icon::floppy, Icon::bin, Icon::die,
                                  Icon::bell, Icon::bars, Icon::power };

    /** Every picture of the folder, as the plug-in will decode it, on a neutral sheet. */
    void writePreview (const juce::File& folder, const juce::File& target)
    {
        // Reads each file back from the folder rather than using the rendered images, so the sheet
        // shows what the decoder makes of the files on disk.
        auto load = [&] (const juce::String& name) { return juce::ImageFileFormat::loadFrom (folder.getChildFile (name)); };

        // The window mock-up sits at the top, knob samples start at y 740, switches, icons and
        // locks at 1290, and the SVG row at 1420.
        juce::Image sheet (juce::Image::ARGB, 1480, 1500, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff101112));

        // the window as it will look, every picture at its place (positions in window units)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (20, 20);
            g.drawImageAt (load ("background.png"), 0, 0);

            // Positions are in window units, doubled to pixels. A negative frame draws the whole
            // image; otherwise it takes one square frame of a strip. For example, frame 40 of a
            // 150-wide strip starts at row 6000 and is drawn at (86, 340) for position (43, 170).
            auto put = [&] (const juce::String& name, int frame, float px, float py)
            {
                const auto image = load (name);
                const auto w = image.getWidth();
                const auto h = frame < 0 ? image.getHeight() : w;
                g.drawImage (image, (int) (px * 2), (int) (py * 2), w, h, 0, juce::jmax (0, frame) * w, w, h);
            };

            // Panel behind the top-bar icons, in window units doubled, inset 2 pixels at left and
            // top, 4 narrower and 6 shorter. So box (245, 6, 300, 29) fills 596 by 52 pixels at
            // (492, 14).
            auto box = [&] (float bx, float by, float bw, float bh)
            {
                g.setColour (juce::Colour (0xff232323));
                g.fillRoundedRectangle (bx * 2 + 2, by * 2 + 2, bw * 2 - 4, bh * 2 - 6, 6.0f);
                g.setColour (juce::Colour (0xff0a0a0b));
                g.drawRoundedRectangle (bx * 2 + 2, by * 2 + 2, bw * 2 - 4, bh * 2 - 6, 6.0f, 2.0f);
            };

            box (245, 6, 300, 29);
            box (618, 6, 92, 29);
            put ("icon_arrow_up_off.png", -1, 247, 7);
            put ("icon_arrow_down_on.png", -1, 247, 21);
            put ("icon_save_off.png", -1, 448, 7);
            put ("icon_delete_off.png", -1, 480, 7);
            put ("icon_random_on.png", -1, 512, 7);
            put ("icon_news_off.png", -1, 623, 10);
            put ("icon_more_off.png", -1, 653, 10);
            put ("icon_power_on.png", -1, 683, 10);

            put ("knob_large_green.png", 40, 43, 170);     put ("knob_small_green.png", 64, 50, 86);
            put ("knob_large_red.png", 64, 180, 170);      put ("knob_small_red.png", 90, 158, 86);
            put ("knob_small_red.png", 20, 218, 86);       put ("knob_large_orange.png", 100, 320, 170);
            put ("knob_small_orange.png", 64, 296, 86);    put ("knob_small_orange.png", 128, 355, 86);
            put ("knob_large_blue.png", 0, 458, 170);      put ("knob_small_blue.png", 50, 464, 86);
            put ("knob_master.png", 80, 595, 89);

            put ("switch_green_on.png", -1, 48, 276);      put ("switch_red_off.png", -1, 185, 276);
            put ("switch_orange_on.png", -1, 324, 276);    put ("switch_blue_on.png", -1, 463, 276);
            put ("switch_cream_on.png", -1, 605, 208);     put ("switch_cream_off.png", -1, 605, 276);

            // The labels are plain text in the default typeface, there only to judge spacing
            // around the art; none comes from the folder.
            g.setColour (juce::Colour (0xffdfe0e0));
            g.setFont (juce::Font (36.0f, juce::Font::bold));
            g.drawText ("LF", 33 * 2, 40 * 2, 95 * 2, 24 * 2, juce::Justification::centred);
            g.drawText ("MASTER", 585 * 2, 40 * 2, 104 * 2, 24 * 2, juce::Justification::centred);
            g.setColour (juce::Colour (0xff3f3e3b));
            g.setFont (juce::Font (32.0f));
            g.drawText ("GAIN", 33 * 2, 237 * 2, 95 * 2, 24 * 2, juce::Justification::centred);
            g.drawText ("FREQ", 40 * 2, 139 * 2, 81 * 2, 24 * 2, juce::Justification::centred);
            g.drawText ("IN / OUT", 38 * 2, 301 * 2, 85 * 2, 24 * 2, juce::Justification::centred);
            g.drawText ("SOFT CLIP", 595 * 2, 233 * 2, 85 * 2, 24 * 2, juce::Justification::centred);
        }

        auto y = 740;
        auto x = 20;

        // Each strip shows frames 0, 64 and 128, stacked 4 pixels apart. Frames are square, so the
        // strip's width is the frame size. Large columns are spaced 20 apart, small ones 12.
        for (auto* name : { "knob_large_green", "knob_large_red", "knob_large_orange", "knob_large_blue", "knob_master" })
        {
            const auto strip = load (juce::String (name) + ".png");
            const auto frame = strip.getWidth();

            for (auto index : { 0, 64, 128 })
            {
                g.drawImage (strip, x, y, frame, frame, 0, index * frame, frame, frame);
                y += frame + 4;
            }

            x += frame + 20;
            y = 740;
        }

        for (auto* name : { "knob_small_green", "knob_small_red", "knob_small_orange", "knob_small_blue" })
        {
            const auto strip = load (juce::String (name) + ".png");
            const auto frame = strip.getWidth();

            for (auto index : { 0, 64, 128 })
            {
                g.drawImage (strip, x, y, frame, frame, 0, index * frame, frame, frame);
                y += frame + 4;
            }

            x += frame + 12;
            y = 740;
        }

        // Switch pairs start at x 20 and step 140, a 130-wide plate plus 10. The icon columns
        // continue from where the five switches end, x 720.
        y = 1290;
        x = 20;

        for (auto* colour : { "green", "red", "orange", "blue", "cream" })
        {
            // Off plate on top, on plate 60 below it.
            g.drawImageAt (load (juce::String ("switch_") + colour + "_off.png"), x, y);
            g.drawImageAt (load (juce::String ("switch_") + colour + "_on.png"), x, y + 60);
            x += 140;
        }

        for (auto icon : allIcons)
        {
            g.setColour (juce::Colour (0xff232323));
            const auto off = load (juce::String (iconName (icon)) + "_off.png");
            // Grey backing, reaching 4 pixels past the icon on each side, so both states are
            // judged on a panel colour; the on icon sits 8 below the off one.
            g.fillRect (x - 4, y - 4, off.getWidth() + 8, off.getHeight() * 2 + 20);
            g.drawImageAt (off, x, y);
            g.drawImageAt (load (juce::String (iconName (icon)) + "_on.png"), x, y + off.getHeight() + 8);
            x += off.getWidth() + 16;
        }

        // The locks follow the last icon column; the two menu locks sit 40 below, 30 apart.
        g.drawImageAt (load ("lock.png"), x, y);
        g.drawImageAt (load ("lock_menu_closed.png"), x, y + 40);
        g.drawImageAt (load ("lock_menu_open.png"), x + 30, y + 40);

        x = 20;
        y = 1420;

        for (auto* name : { "logo.svg", "social_instagram.svg", "social_twitter.svg", "social_facebook.svg",
                            "social_youtube.svg", "news_update.svg", "news_empty.svg", "news_item.svg" })
        {
            const auto data = folder.getChildFile (name).loadFileAsString();
            // A file that doesn't parse leaves its slot empty, but x still steps 80, so the later
            // SVGs keep their places. Black is swapped for the light label colour so the drawings
            // show on the dark sheet.
            if (auto drawable = juce::Drawable::createFromImageData (data.toRawUTF8(), data.getNumBytesAsUTF8()))
            {
                drawable->replaceColour (juce::Colours::black, juce::Colour (0xffdfe0e0));
                drawable->drawWithin (g, juce::Rectangle<float> ((float) x, (float) y, 64.0f, 64.0f), juce::RectanglePlacement::centred, 1.0f);
            }

            x += 80;
        }

        // These preview writes don't touch out.ok, so they never change the exit code.
        writePng (sheet, target);

        // the window's two halves at full size, for looking at edges and shading
        const auto base = target.getParentDirectory().getChildFile (target.getFileNameWithoutExtension());
        // Both halves are cut from the window area at (20, 20) and overlap by 20 pixels at x 740.
        // Their names derive from the target's, so sheet.png gives sheet-left.png and
        // sheet-right.png beside it.
        writePng (sheet.getClippedImage ({ 20, 20, 740, 692 }), base.getSiblingFile (base.getFileName() + "-left.png"));
        writePng (sheet.getClippedImage ({ 740, 20, 720, 692 }), base.getSiblingFile (base.getFileName() + "-right.png"));
    }
}

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI subsystem up until main returns, for the fonts, images and Drawables used
    // while rendering.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Accepts a single folder, or a folder followed by --preview and a file, e.g. qm_artgen art
    // --preview sheet.png; anything else prints usage and exits with 2.
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--preview"))
    {
        std::cerr << "usage: qm_artgen <output folder> [--preview <file.png>]\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // A relative folder resolves against the working directory; the preview target below resolves
    // the same way.
    Output out { cwd.getChildFile (argv[1]) };

    // createDirectory counts an already existing folder as success, so only a real failure exits
    // with 1.
    if (! out.folder.createDirectory())
    {
        std::cerr << "cannot create " << out.folder.getFullPathName() << "\n";
        return 1;
    }

    out.png ("background", renderBackground());

    // Each band accent gives one large and one small strip, named from accent.name.
    for (const auto& accent : bandAccents)
    {
        out.strip (juce::String ("knob_large_") + accent.name, renderKnobStrip (largeKnobStyle (accent.colour)));
        out.strip (juce::String ("knob_small_") + accent.name, renderKnobStrip (smallKnobStyle (accent.colour)));
    }

    out.strip ("knob_master", renderKnobStrip (masterKnobStyle()));

    for (const auto& accent : bandAccents)
    {
        out.png (juce::String ("switch_") + accent.name + "_off", renderSwitchPlate (accent.colour, false, false));
        out.png (juce::String ("switch_") + accent.name + "_on", renderSwitchPlate (accent.colour, true, false));
    }

    // Cream is written outside the bandAccents loop and is the only pair asked for the grey unlit
    // face.
    out.png ("switch_cream_off", renderSwitchPlate (Colours::cream, false, true));
    out.png ("switch_cream_on", renderSwitchPlate (Colours::cream, true, true));

    for (auto icon : allIcons)
    {
        out.png (juce::String (iconName (icon)) + "_off", renderIcon (icon, false));
        out.png (juce::String (iconName (icon)) + "_on", renderIcon (icon, true));
    }

    out.png ("lock", renderLockIndicator());
    out.png ("lock_menu_closed", renderMenuLock (true));
    out.png ("lock_menu_open", renderMenuLock (false));

    for (const auto& svg : makeSvgFiles())
        out.text (svg.fileName, svg.text);

    std::cout << juce::String (out.total).paddedLeft (' ', 9) << "  total\n";

    // The preview runs only after every file is written, since it reads them back from the folder.
    if (argc == 4)
        writePreview (out.folder, cwd.getChildFile (argv[3]));

    // Returns 0 only if every write reported success.
    return out.ok ? 0 : 1;
}
