#include "SvgArt.h"

namespace ArtGen
{

namespace
{
    juce::String svg (int width, int height, const juce::StringArray& paths)
    {
        juce::String text;
        text << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << width << " " << height << "\">\n";

        for (const auto& d : paths)
            text << "  <path fill=\"#000000\" fill-rule=\"evenodd\" d=\"" << d << "\"/>\n";

        text << "</svg>\n";
        return text;
    }

    juce::String circle (float cx, float cy, float r)
    {
        // two half arcs make a closed circle in path syntax
        return "M" + juce::String (cx - r) + " " + juce::String (cy)
             + "a" + juce::String (r) + " " + juce::String (r) + " 0 1 0 " + juce::String (2.0f * r) + " 0"
             + "a" + juce::String (r) + " " + juce::String (r) + " 0 1 0 " + juce::String (-2.0f * r) + " 0Z";
    }

    juce::String roundedRect (float x, float y, float w, float h, float r)
    {
        juce::String d;
        d << "M" << (x + r) << " " << y
          << "H" << (x + w - r) << "A" << r << " " << r << " 0 0 1 " << (x + w) << " " << (y + r)
          << "V" << (y + h - r) << "A" << r << " " << r << " 0 0 1 " << (x + w - r) << " " << (y + h)
          << "H" << (x + r) << "A" << r << " " << r << " 0 0 1 " << x << " " << (y + h - r)
          << "V" << (y + r) << "A" << r << " " << r << " 0 0 1 " << (x + r) << " " << y << "Z";
        return d;
    }
}

std::vector<SvgFile> makeSvgFiles()
{
    std::vector<SvgFile> files;

    // Vennacorde: a V in a ring, a note resting in its fork
    files.push_back ({ "logo.svg", svg (512, 512, {
        circle (256, 256, 244) + circle (256, 256, 208),
        "M112 150H174L256 372L338 150H400L288 420H224Z",
        circle (256, 128, 30)
    }) });

    // a camera: rounded square outline, lens ring and viewfinder dot
    files.push_back ({ "social_instagram.svg", svg (448, 512, {
        roundedRect (32, 64, 384, 384, 104) + roundedRect (72, 104, 304, 304, 68),
        circle (224, 256, 92) + circle (224, 256, 56),
        circle (330, 158, 26)
    }) });

    // a small bird in flight, facing right
    files.push_back ({ "social_twitter.svg", svg (448, 512, {
        "M40 374C86 404 146 416 204 404C306 384 376 300 380 188L420 152L372 160L404 120L356 138"
        "C334 112 300 104 270 116C232 132 214 172 224 214C160 210 100 180 58 130C40 172 52 218 88 246"
        "C74 246 62 242 50 236C52 282 84 318 124 328C110 334 94 334 80 332C92 370 128 396 168 398"
        "C132 424 84 434 40 374Z"
    }) });

    // an f cut out of a rounded square
    files.push_back ({ "social_facebook.svg", svg (448, 512, {
        roundedRect (32, 64, 384, 384, 64)
        + "M248 448V306H204V252H248V210C248 164 276 138 318 138C336 138 352 140 356 140V188H330"
          "C310 188 304 198 304 214V252H352L344 306H304V448Z"
    }) });

    // a play symbol cut out of a rounded screen
    files.push_back ({ "social_youtube.svg", svg (448, 512, {
        roundedRect (16, 140, 416, 232, 72) + "M182 196V316L286 256Z"
    }) });

    // download: an arrow pointing into a tray
    files.push_back ({ "news_update.svg", svg (512, 512, {
        "M224 32H288V232H372L256 360L140 232H224Z",
        "M32 328H96V416H416V328H480V440C480 462 462 480 440 480H72C50 480 32 462 32 440Z"
    }) });

    // nothing new: a round face with two eyes
    files.push_back ({ "news_empty.svg", svg (496, 512, {
        circle (248, 256, 232) + circle (248, 256, 194),
        circle (176, 214, 30),
        circle (320, 214, 30),
        roundedRect (168, 330, 160, 30, 15)
    }) });

    // a newspaper with a folded back page
    files.push_back ({ "news_item.svg", svg (576, 512, {
        roundedRect (112, 64, 432, 384, 32) + roundedRect (146, 98, 364, 316, 8),
        "M32 160H90V202H68V404C68 416 78 426 90 426V448C58 448 32 428 32 400Z",
        roundedRect (184, 132, 290, 56, 6),
        roundedRect (184, 222, 130, 24, 6),
        roundedRect (184, 278, 130, 24, 6),
        roundedRect (184, 334, 130, 24, 6),
        roundedRect (344, 222, 130, 136, 8)
    }) });

    return files;
}

} // namespace ArtGen
