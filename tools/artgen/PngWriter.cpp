/*
 * Turns a JUCE image into a PNG file, either as full RGB or RGBA or as an 8-bit palette image.
 * Both writers first read the image into a flat row-major list of Rgba with every fully
 * transparent pixel zeroed, then build row pointers into one contiguous byte buffer and hand them
 * to writeFile, which drives libpng. The palette path gathers distinct colours with pixel counts
 * and splits them into opaque and translucent groups. It reduces each group with weighted k-means
 * in premultiplied space and maps every pixel to the nearest entry of its own group.
 */
#include "PngWriter.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

namespace ArtGen
{

namespace
{
    struct Rgba
    {
        juce::uint8 r, g, b, a;
    };

    // Copies the image in row-major order, index y * width + x, which both writers rely on. Any
    // pixel with alpha 0 becomes 0, 0, 0, 0 whatever its colour, so all invisible pixels share one
    // key and one palette index.
    std::vector<Rgba> readPixels (const juce::Image& image)
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        std::vector<Rgba> pixels;
        pixels.reserve ((size_t) (bitmap.width * bitmap.height));

        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
            {
                const auto c = bitmap.getPixelColour (x, y);

                if (c.getAlpha() == 0)
                    pixels.push_back ({ 0, 0, 0, 0 });
                else
                    pixels.push_back ({ c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() });
            }

        return pixels;
    }

    // Packs alpha, red, green and blue into one 32-bit word, so equal colours get equal keys and
    // colours differing only in alpha stay apart; a, r, g, b of 128, 200, 100, 0 give 0x80C86400.
    juce::uint32 key (Rgba c)
    {
        return ((juce::uint32) c.a << 24) | ((juce::uint32) c.r << 16) | ((juce::uint32) c.g << 8) | c.b;
    }

    /** Colours are compared premultiplied, so faint pixels of different hue count as close,
        with alpha weighted up so that opaque areas never turn translucent. */
    struct Point4
    {
        float v[4];
    };

    // Multiplies each colour channel by alpha / 255 and doubles alpha, so an equal difference in
    // alpha weighs twice as much as one in a premultiplied channel. Example: 200, 100, 0 at alpha
    // 128 gives about 100.4, 50.2, 0, 256.
    Point4 toPoint (Rgba c)
    {
        const auto a = (float) c.a / 255.0f;
        return { { (float) c.r * a, (float) c.g * a, (float) c.b * a, (float) c.a * 2.0f } };
    }

    // Inverts toPoint: halves the last coordinate back to alpha, clamped to 0..255, then divides
    // each channel by alpha / 255 before rounding and clamping. With 100.4, 50.2, 0, 256 this
    // gives alpha 128 and channels 200, 100, 0; alpha 0 gives black.
    Rgba fromPoint (const Point4& p)
    {
        const auto alpha = juce::jlimit (0.0f, 255.0f, p.v[3] * 0.5f);
        const auto a = alpha / 255.0f;
        auto channel = [a] (float premultiplied) { return (juce::uint8) juce::jlimit (0, 255, a > 0.0f ? juce::roundToInt (premultiplied / a) : 0); };
        return { channel (p.v[0]), channel (p.v[1]), channel (p.v[2]), (juce::uint8) juce::roundToInt (alpha) };
    }

    // Squared Euclidean distance over all four coordinates; it is only ever compared, so the
    // square root is left out.
    float distance (const Point4& a, const Point4& b)
    {
        auto d = 0.0f;

        for (int i = 0; i < 4; ++i)
            d += (a.v[i] - b.v[i]) * (a.v[i] - b.v[i]);

        return d;
    }

    /** Weighted k-means over distinct colours, seeded by k-means++ (deterministic). */
    std::vector<Rgba> clusterColours (const std::vector<Rgba>& colours, const std::vector<float>& weights, int k)
    {
        // With no more distinct colours than wanted centres, the colours themselves are the
        // palette, unclustered; this also covers an empty list with k 0.
        if ((int) colours.size() <= k)
            return colours;

        std::vector<Point4> points;
        for (auto c : colours)
            points.push_back (toPoint (c));

        std::vector<Point4> centres;
        // Squared distance from each point to its closest centre so far; starting at the float
        // maximum makes the first min take the real distance.
        std::vector<float> nearest (points.size(), std::numeric_limits<float>::max());

        // seed: the heaviest colour, then each time the colour with the largest weighted gap
        centres.push_back (points[(size_t) (std::max_element (weights.begin(), weights.end()) - weights.begin())]);

        while ((int) centres.size() < k)
        {
            size_t best = 0;
            // Starting below 0 lets a score of 0 still win, so best always names a real point.
            auto bestScore = -1.0f;

            for (size_t i = 0; i < points.size(); ++i)
            {
                // Only the newest centre needs checking, because nearest already holds the minimum
                // over the older ones. Scoring by squared gap times the square root of the pixel
                // count favours distant colours over merely frequent ones; a colour already chosen
                // scores 0.
                nearest[i] = std::min (nearest[i], distance (points[i], centres.back()));
                const auto score = nearest[i] * std::sqrt (weights[i]);

                if (score > bestScore)
                {
                    bestScore = score;
                    best = i;
                }
            }

            centres.push_back (points[best]);
        }

        std::vector<int> assignment (points.size(), 0);

        // A fixed 24 rounds of assignment and update with no convergence test, so the result
        // depends only on the input.
        for (int iteration = 0; iteration < 24; ++iteration)
        {
            // Per centre, the pixel-weighted sums of the four coordinates in slots 0 to 3 and the
            // total weight in slot 4, kept in double.
            std::vector<std::array<double, 5>> sums ((size_t) k, { 0, 0, 0, 0, 0 });

            for (size_t i = 0; i < points.size(); ++i)
            {
                auto best = 0;
                auto bestDistance = std::numeric_limits<float>::max();

                for (int c = 0; c < k; ++c)
                {
                    const auto d = distance (points[i], centres[(size_t) c]);

                    if (d < bestDistance)
                    {
                        bestDistance = d;
                        best = c;
                    }
                }

                assignment[i] = best;
                auto& s = sums[(size_t) best];

                for (int ch = 0; ch < 4; ++ch)
                    s[(size_t) ch] += (double) (points[i].v[ch] * weights[i]);

                s[4] += (double) weights[i];
            }

            for (int c = 0; c < k; ++c)
            {
                const auto& s = sums[(size_t) c];

                // A centre that drew no colours keeps its previous position instead of dividing by
                // zero.
                if (s[4] > 0.0)
                    for (int ch = 0; ch < 4; ++ch)
                        centres[(size_t) c].v[ch] = (float) (s[(size_t) ch] / s[4]);
            }
        }

        // Centres come back in seeding order, the heaviest colour first.
        std::vector<Rgba> palette;
        for (const auto& c : centres)
            palette.push_back (fromPoint (c));

        return palette;
    }

    // Opens the file and sets up libpng for 8-bit samples, no interlacing and the strongest
    // compression. It adds PLTE and tRNS when a palette is given, then writes all rows. Returns
    // false if the file cannot be opened, libpng cannot be set up, a libpng call raises an error,
    // or closing fails.
    bool writeFile (const juce::File& file, int width, int height, int colourType,
                    const std::vector<png_bytep>& rows, const std::vector<Rgba>* palette, int filters)
    {
        // The parent folder is created first, so a path into a folder that does not exist yet can
        // still be opened.
        file.getParentDirectory().createDirectory();
        auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

        if (handle == nullptr)
            return false;

        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
        // volatile because it is assigned after setjmp and read again after a possible longjmp
        // back into this frame.
        volatile bool ok = info != nullptr;

        // Built outside the setjmp block so they stay alive after any jump back.
        std::vector<png_color> plte;
        std::vector<png_byte> trns;

        // Palette order puts the transparent entry and the translucent entries first and the
        // opaque ones last, so trimming the trailing 255s leaves 1 plus the translucent count: 1 +
        // 40 + 215 entries give 41 tRNS bytes.
        if (palette != nullptr)
        {
            for (auto c : *palette)
            {
                plte.push_back ({ c.r, c.g, c.b });
                trns.push_back (c.a);
            }

            // tRNS may stop after the last translucent entry
            while (! trns.empty() && trns.back() == 255)
                trns.pop_back();
        }

        // setjmp returns nonzero when libpng reports an error by jumping back here; that path,
        // like a failed setup, ends in the else branch and marks the write as failed.
        if (ok && setjmp (png_jmpbuf (png)) == 0)
        {
            png_init_io (png, handle);
            png_set_compression_level (png, 9);
            png_set_compression_mem_level (png, 9);
            // filters is a libpng filter mask: all filters lets libpng pick one per row, none
            // keeps every row unfiltered.
            png_set_filter (png, PNG_FILTER_TYPE_BASE, filters);
            png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, colourType,
                          PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

            if (palette != nullptr)
            {
                png_set_PLTE (png, info, plte.data(), (int) plte.size());

                if (! trns.empty())
                    png_set_tRNS (png, info, trns.data(), (int) trns.size(), nullptr);
            }

            png_write_info (png, info);
            // libpng only reads the rows; the cast just fits its non-const pointer type.
            png_write_image (png, const_cast<png_bytepp> (rows.data()));
            png_write_end (png, info);
        }
        else
        {
            ok = false;
        }

        // Frees the write and info structs on every path, after success or error.
        png_destroy_write_struct (&png, &info);
        // fclose runs before ok is tested, so the file is closed even when writing failed; a
        // failed close also makes the result false.
        return std::fclose (handle) == 0 && ok;
    }
}

// Reads the pixels once, picks RGB if every pixel has alpha 255 and RGBA otherwise, and packs them
// tightly: a 10-pixel row takes 30 bytes as RGB and 40 as RGBA.
bool writePng (const juce::Image& image, const juce::File& file)
{
    const auto pixels = readPixels (image);
    const auto opaque = std::all_of (pixels.begin(), pixels.end(), [] (Rgba c) { return c.a == 255; });
    const auto channels = opaque ? 3 : 4;
    const auto width = image.getWidth();
    const auto height = image.getHeight();

    std::vector<png_byte> data ((size_t) (width * height * channels));
    std::vector<png_bytep> rows ((size_t) height);

    for (int y = 0; y < height; ++y)
    {
        // Each row pointer starts width times channels bytes after the previous one inside data.
        rows[(size_t) y] = data.data() + (size_t) (y * width * channels);

        for (int x = 0; x < width; ++x)
        {
            const auto c = pixels[(size_t) (y * width + x)];
            auto* p = rows[(size_t) y] + x * channels;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;

            if (! opaque)
                p[3] = c.a;
        }
    }

    return writeFile (file, width, height, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                      rows, nullptr, PNG_ALL_FILTERS);
}

// Counts each distinct visible colour and reduces the opaque and translucent ones to separate
// palettes. The palette is laid out as the transparent entry, then the translucent entries, then
// the opaque ones, and one index byte is written per pixel.
bool writePalettePng (const juce::Image& image, const juce::File& file)
{
    const auto pixels = readPixels (image);

    // Maps a colour key to its position in either opaque or translucent; because the key includes
    // alpha, a key always belongs to the same list.
    std::unordered_map<juce::uint32, size_t> index;
    std::vector<Rgba> opaque, translucent;
    std::vector<float> opaqueWeights, translucentWeights;

    for (auto c : pixels)
    {
        if (c.a == 0)
            continue;

        auto [it, added] = index.try_emplace (key (c), 0);
        auto& list = c.a == 255 ? opaque : translucent;
        auto& weights = c.a == 255 ? opaqueWeights : translucentWeights;

        if (added)
        {
            it->second = list.size();
            list.push_back (c);
            weights.push_back (0.0f);
        }

        // The weight ends up as the number of pixels of that colour.
        weights[it->second] += 1.0f;
    }

    // one entry for full transparency; the rest shared between translucent and opaque colours
    // in proportion to how many distinct colours each has, so neither side starves
    const auto available = 255;
    // Example: 100 translucent and 300 opaque distinct colours give 255 * 100 / 400 = 63.75,
    // truncated to 63. With 3 translucent and 1000 opaque the share 0 is raised to 32, but
    // clusterColours returns the 3 colours as they are. No translucent colours give 0.
    const auto translucentShare = translucent.empty() ? 0
                                : juce::jlimit (32, available - 32,
                                                (int) ((float) available * (float) translucent.size()
                                                       / (float) (translucent.size() + opaque.size())));
    const auto translucentPalette = clusterColours (translucent, translucentWeights, translucentShare);
    // The opaque side gets every translucent entry left unused, so the palette never exceeds 1 +
    // 255 = 256 entries; in the 3 and 1000 case that is 252.
    const auto opaquePalette = clusterColours (opaque, opaqueWeights, available - (int) translucentPalette.size());

    std::vector<Rgba> palette { { 0, 0, 0, 0 } };
    palette.insert (palette.end(), translucentPalette.begin(), translucentPalette.end());

    for (auto c : opaquePalette)
        palette.push_back ({ c.r, c.g, c.b, 255 });

    // Premultiplied points of all entries, computed once for the nearest-entry search.
    std::vector<Point4> entries;
    for (auto c : palette)
        entries.push_back (toPoint (c));

    // Caches the chosen index per distinct colour, so each colour is searched once however many
    // pixels share it.
    std::unordered_map<juce::uint32, png_byte> mapping;
    auto lookUp = [&] (Rgba c) -> png_byte
    {
        if (c.a == 0)
            return 0;

        auto [it, added] = mapping.try_emplace (key (c), 0);

        if (added)
        {
            const auto point = toPoint (c);
            auto best = 1;
            auto bestDistance = std::numeric_limits<float>::max();

            // opaque pixels stay opaque: they only look among the opaque entries
            const auto first = c.a == 255 ? 1 + (int) translucentPalette.size() : 1;
            // Translucent pixels search entries 1 through the translucent count; opaque pixels
            // search the rest. With 40 translucent entries, translucent pixels look at 1 to 40 and
            // opaque ones at 41 to the last.
            const auto last = c.a == 255 ? (int) palette.size() : 1 + (int) translucentPalette.size();

            for (int i = first; i < last; ++i)
            {
                const auto d = distance (point, entries[(size_t) i]);

                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = i;
                }
            }

            it->second = (png_byte) best;
        }

        return it->second;
    };

    const auto width = image.getWidth();
    const auto height = image.getHeight();
    // One byte per pixel, so rows need no padding and follow each other directly.
    std::vector<png_byte> data ((size_t) (width * height));
    std::vector<png_bytep> rows ((size_t) height);

    for (int y = 0; y < height; ++y)
    {
        rows[(size_t) y] = data.data() + (size_t) (y * width);

        for (int x = 0; x < width; ++x)
            rows[(size_t) y][x] = lookUp (pixels[(size_t) (y * width + x)]);
    }

    // no row filter: identical rows of consecutive frames then stay byte-identical for deflate
    return writeFile (file, width, height, PNG_COLOR_TYPE_PALETTE, rows, &palette, PNG_FILTER_NONE);
}

} // namespace ArtGen
