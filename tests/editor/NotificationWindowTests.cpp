/*
 * Tests the news overlay, which dims the whole window and hangs a panel of news entries below the
 * news button. A fixture puts the overlay in a 720 x 346 parent, sets its anchor, and records
 * links instead of opening them. Tests call showItems, pump messages until the fade finishes, and
 * check the panel size, scroll bar, entry layout, icons, clicks, cursors and painted colours.
 * Pictures are compared either channel by channel with a tolerance or by a summed channel
 * difference, because anti-aliasing can shift a value by a step.
 */
#include "ControlsTestSupport.h"

#include "NotificationWindow.h"
#include "TorvexArtwork.h"
#include "TorvexLookAndFeel.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    // Compares RGB only and ignores alpha; a tolerance of 0 demands an exact match.
    bool isClose (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        return std::abs (actual.getRed() - expected.getRed()) <= tolerance
            && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    }

    juce::Array<NewsItem> newsItems (int count)
    {
        juce::Array<NewsItem> items;

        // Numbering starts at 1, so a count of 2 gives "Title 1" and "Title 2", each with its own
        // link and a uid with the news prefix.
        for (int i = 1; i <= count; ++i)
            items.add ({ "Title " + juce::String (i), "Message " + juce::String (i),
                         "https://www.vennacorde.com/news/" + juce::String (i), "news-" + juce::String (i) });

        return items;
    }

    /** Sum of the channel differences between two images of the same size. */
    int difference (const juce::Image& a, const juce::Image& b)
    {
        // Only a's size is walked, so b must be at least as large; each pixel adds at most 4 x 255
        // = 1020.
        int total = 0;

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y);
                const auto q = b.getPixelAt (x, y);
                total += std::abs (p.getAlpha() - q.getAlpha()) + std::abs (p.getRed() - q.getRed())
                       + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            }
        }

        return total;
    }

    // A 25 x 25 image holds the 15-pixel square plus its 5-pixel offset on each side.
    constexpr int iconCorner = 25; // the icon sits in (5, 5, 15, 15); the text starts at x 26

    /** How the given SVG looks in the entry's icon square, in the label colour. */
    juce::Image expectedIcon (const juce::String& fileName)
    {
        auto drawable = TorvexArtwork::getDrawable (fileName);
        // The SVG's black is recoloured to the label colour before drawing.
        drawable->replaceColour (juce::Colours::black, juce::Colour (0xffdfe0e0));

        juce::Image image (juce::Image::ARGB, iconCorner, iconCorner, true);
        juce::Graphics g (image);
        // Centred placement keeps the icon's proportions inside the square.
        drawable->drawWithin (g, { 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred, 1.0f);
        return image;
    }

    /** The news panel over a 720 x 346 window, hanging from the news button at (623, 10). */
    struct NewsPanelFixture : public ::testing::Test
    {
        NewsPanelFixture()
        {
            // Installs the palette so that the painting checks see the look-and-feel's colours.
            lookAndFeel->lookAndFeel.installPalette();
            parent.setSize (720, 346);
            parent.setVisible (true);
            // Added hidden; showItems is what makes the panel visible.
            parent.addChildComponent (panel);
            // The anchor is the news button's position plus an offset; from it the panel opens at
            // (342, 37), as the first test checks.
            panel.anchorX = 623 + 19;
            panel.anchorY = 10 + 3;
            // The overlay covers the whole parent, so clicks anywhere on the dimmed area reach it.
            panel.setBounds (parent.getLocalBounds());

            panel.openLink = [this] (const juce::String& link)
            {
                openedLinks.add (link);
                return true;
            };
        }

        // Entries belong to the list, so the reference lasts only until the list is rebuilt.
        NotificationList::NotificationEntry& entry (int index)   { return *panel.list.entries[index]; }

        juce::Image renderOverlay()
        {
            // RGB over white, so the dimming and panel colours show as blends with white.
            juce::Image image (juce::Image::RGB, 720, 346, true);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            // Calls paint directly, which draws only the overlay itself and not its entries.
            panel.paint (g);
            return image;
        }

        juce::Point<int> entryCentreInPanel (int index)
        {
            auto& e = entry (index);
            // Converts the entry's centre into panel coordinates for hit testing.
            return panel.getLocalPoint (&e, e.getLocalBounds().getCentre());
        }

        SharedTorvexLookAndFeel lookAndFeel;
        juce::Component parent;
        NotificationWindow panel;
        juce::StringArray openedLinks;
    };
}

//==============================================================================
TEST_F (NewsPanelFixture, HiddenUntilShownThenFadesIn)
{
    EXPECT_TRUE (panel.isAlwaysOnTop());
    EXPECT_FALSE (panel.isVisible());

    panel.showItems (newsItems (1));
    EXPECT_TRUE (panel.isVisible());
    // Waits up to 10 seconds for the fade-in to finish.
    ASSERT_TRUE (pumpUntil ([&] { return panel.getAlpha() == 1.0f; }, 10000));

    EXPECT_EQ (panel.panelX, 342);
    EXPECT_EQ (panel.panelY, 37);

    // opening again while fully shown rebuilds the list without flashing the overlay
    panel.showItems (newsItems (2));
    // Already at full alpha, so no new fade from zero starts.
    EXPECT_EQ (panel.getAlpha(), 1.0f);
    EXPECT_EQ (panel.list.entries.size(), 2);
}

TEST_F (NewsPanelFixture, PanelFitsTheNumberOfEntries)
{
    struct Case
    {
        int items;
        int height;
        int drawnWidth;
        bool scrollBar;
    };

    // Each entry is 64 pixels and the panel adds 2: 1 x 64 + 2 = 66 and 2 x 64 + 2 = 130; three
    // entries stay at 130 and scroll, and the drawn width grows by 10.
    const Case cases[] = {
        { 1, 66, 289, false },
        { 2, 130, 289, false },
        { 3, 130, 299, true },
        { 1, 66, 289, false }, // rebuilt, not appended to
    };

    for (const auto& c : cases)
    {
        panel.showItems (newsItems (c.items));
        SCOPED_TRACE (c.items);

        EXPECT_EQ (panel.panelHeight, c.height);
        // The viewport sits 4 pixels in from the panel's left and top (342 + 4, 37 + 4), is 294
        // wide, and is 8 pixels shorter than the panel.
        EXPECT_EQ (panel.viewport.getBounds(), juce::Rectangle<int> (346, 41, 294, c.height - 8));
        EXPECT_EQ (panel.viewport.getVerticalScrollBar().isVisible(), c.scrollBar);
        EXPECT_FALSE (panel.viewport.getHorizontalScrollBar().isVisible());
        EXPECT_EQ (panel.viewport.getViewPositionY(), 0);

        if (c.scrollBar)
        {
            // The vertical bar is 12 wide; entries are 282 wide, which is 294 minus 12, even when
            // no bar shows.
            EXPECT_EQ (panel.viewport.getVerticalScrollBar().getWidth(), 12);
        }

        ASSERT_EQ (panel.list.entries.size(), c.items);
        EXPECT_EQ (panel.list.getHeight(), c.items * 64);

        for (int i = 0; i < c.items; ++i)
        {
            EXPECT_EQ (entry (i).getBounds(), juce::Rectangle<int> (0, i * 64, 282, 64));
            // Only the last entry is flagged, which matters for the separator check at the end of
            // the file.
            EXPECT_EQ (entry (i).isLast, i == c.items - 1);
        }

        // the outline, centred on the drawn rectangle's edges, marks its last column and row
        const auto image = renderOverlay();
        const auto outline = juce::Colour (0xffdfe0e0);
        // These are the outline's last column and row; with one entry they are x 342 + 289 = 631
        // and y 37 + 66 - 1 = 102.
        const auto right = 342 + c.drawnWidth;
        const auto bottom = 37 + c.height - 1;

        EXPECT_TRUE (isClose (image.getPixelAt (right, 37 + 30), outline, 0));
        // Just outside the outline, the colour must be far from the outline colour even with a
        // tolerance of 40.
        EXPECT_FALSE (isClose (image.getPixelAt (right + 1, 37 + 30), outline, 40));
        EXPECT_TRUE (isClose (image.getPixelAt (342 + 100, bottom), outline, 0));
        EXPECT_FALSE (isClose (image.getPixelAt (342 + 100, bottom + 1), outline, 40));
    }
}

TEST_F (NewsPanelFixture, IconFollowsTheUidInAnyCase)
{
    struct Case
    {
        const char* uid;
        const char* icon;
    };

    // Matching ignores case: "update" anywhere in the uid wins over "nonews", a uid of "NoNews"
    // gets the empty icon, and any other uid gets the item icon.
    const Case cases[] = {
        { "news-7", "news_item.svg" },
        { "Update-2", "news_update.svg" },
        { "plugin-UPDATE", "news_update.svg" },
        { "NoNews", "news_empty.svg" },
        { "nonews-update", "news_update.svg" },
    };

    juce::Array<NewsItem> items;

    for (const auto& c : cases)
        items.add ({ "Head", "Message", "#", c.uid });

    panel.showItems (items);
    const juce::StringArray files { "news_item.svg", "news_update.svg", "news_empty.svg" };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].uid);
        ASSERT_NE (entry (i).icon, nullptr);
        bool self = true, children = true;
        // The icon must let clicks through to the entry, both for itself and for its children.
        entry (i).icon->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);

        // Only the entry's 25 x 25 top-left corner is captured, where the icon sits.
        const auto drawn = entry (i).createComponentSnapshot ({ iconCorner, iconCorner }, true, 1.0f);
        const auto matching = difference (drawn, expectedIcon (cases[i].icon));

        // anti-aliasing may differ by a step here and there; another icon differs by far more
        EXPECT_LT (matching, 600);

        for (const auto& other : files)
        {
            if (other != cases[i].icon)
            {
                // Any other icon must differ by far more than the match; for example, a match of
                // 300 requires more than 3200.
                EXPECT_GT (difference (drawn, expectedIcon (other)), 4 * matching + 2000) << other;
            }
        }
    }
}

TEST_F (NewsPanelFixture, OnlyARealLinkIsOpened)
{
    // "#" and the empty string both count as no link, so only the middle entry opens anything.
    panel.showItems (juce::Array<NewsItem> { NewsItem { "Without", "no link", "#", "news-1" },
                                             NewsItem { "With", "a link", "https://www.vennacorde.com/quillmere", "news-2" },
                                             NewsItem { "Empty", "no link either", "", "news-3" } });
    ASSERT_TRUE (pumpUntil ([&] { return panel.getAlpha() == 1.0f; }, 10000));

    // the entries, not the overlay, take clicks on them (icons let them through)
    EXPECT_EQ (panel.getComponentAt (entryCentreInPanel (1)), &entry (1));
    // A point at (12, 12), inside the icon square, still resolves to the entry.
    EXPECT_EQ (panel.getComponentAt (panel.getLocalPoint (&entry (0), juce::Point<int> (12, 12))), &entry (0));

    for (int i = 0; i < 3; ++i)
        entry (i).mouseDown (mouseEvent (entry (i), left));

    EXPECT_EQ (openedLinks, juce::StringArray { "https://www.vennacorde.com/quillmere" });
    EXPECT_TRUE (panel.isVisible()) << "the panel stays open";
    // Clicks on entries do not count as clicks on the overlay.
    EXPECT_EQ (panel.clickCount, 0);

    EXPECT_TRUE (entry (0).getMouseCursor() == juce::MouseCursor::NormalCursor);
    EXPECT_TRUE (entry (1).getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (entry (2).getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (NewsPanelFixture, ClickOnTheDimmedAreaClosesAfterAFade)
{
    panel.showItems (newsItems (2));
    ASSERT_TRUE (pumpUntil ([&] { return panel.getAlpha() == 1.0f; }, 10000));
    const auto childrenBefore = parent.getNumChildComponents();

    // A point left of the panel, on the dimmed area.
    panel.mouseDown (mouseEvent (panel, left, { 20.0f, 200.0f }));
    EXPECT_EQ (panel.clickCount, 1);
    EXPECT_FALSE (panel.isVisible()) << "takes no more clicks at once";
    // The one extra child is the proxy, which is removed once the fade ends.
    EXPECT_EQ (parent.getNumChildComponents(), childrenBefore + 1) << "the fade shows on a proxy";
    ASSERT_TRUE (pumpUntil ([&] { return panel.getAlpha() == 0.0f && parent.getNumChildComponents() == childrenBefore; }, 10000));

    // the entries stay until the next opening, which starts counting clicks again
    EXPECT_EQ (panel.list.entries.size(), 2);
    panel.showItems (newsItems (2));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.clickCount, 0);
    EXPECT_TRUE (pumpUntil ([&] { return panel.getAlpha() == 1.0f; }, 10000));
}

TEST_F (NewsPanelFixture, NoNewsShowsThePlaceholderEntry)
{
    // An empty list still yields one placeholder entry, whose link is "#", so clicking it opens
    // nothing.
    panel.showItems ({});

    ASSERT_EQ (panel.list.entries.size(), 1);
    EXPECT_EQ (entry (0).text.getText(), "No News Today\nPlease, check back later to get news and updates.\n");
    EXPECT_EQ (entry (0).url, "#");
    EXPECT_TRUE (entry (0).isLast);
    // The same height as one real entry: 64 + 2.
    EXPECT_EQ (panel.panelHeight, 66);

    const auto drawn = entry (0).createComponentSnapshot ({ iconCorner, iconCorner }, true, 1.0f);
    EXPECT_LT (difference (drawn, expectedIcon ("news_empty.svg")), 600);

    entry (0).mouseDown (mouseEvent (entry (0), left));
    EXPECT_TRUE (openedLinks.isEmpty());
}

TEST_F (NewsPanelFixture, PaintsDimPanelHoverAndSeparators)
{
    panel.showItems (newsItems (2));

    const auto image = renderOverlay();
    // The dim layer is black at alpha 0x73 over the window, and the panel body adds its own colour
    // at 0xe8 on top.
    const auto dimmed = juce::Colours::white.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    EXPECT_TRUE (isClose (image.getPixelAt (20, 200), dimmed)) << image.getPixelAt (20, 200).toString();
    EXPECT_TRUE (isClose (image.getPixelAt (500, 70), dimmed.overlaidWith (juce::Colour (0xff212525).withAlpha ((juce::uint8) 0xe8))))
        << image.getPixelAt (500, 70).toString();

    // entries drawn on black: the hover bar is the menu highlight lifted towards white
    auto renderEntry = [] (NotificationList::NotificationEntry& e)
    {
        juce::Image picture (juce::Image::RGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::black);
        e.paint (g);
        return picture;
    };

    // The hover colour is blended onto black, the same way renderEntry draws the entry.
    const auto hoverColour = juce::Colours::black.overlaidWith (juce::Colour ((juce::uint8) 49, (juce::uint8) 53, (juce::uint8) 53, (juce::uint8) 0xf3));
    EXPECT_TRUE (isClose (renderEntry (entry (0)).getPixelAt (250, 30), juce::Colours::black, 0)) << "not hovered";

    entry (0).mouseEnter (mouseEvent (entry (0), {}));
    const auto hovered = renderEntry (entry (0));
    EXPECT_TRUE (isClose (hovered.getPixelAt (250, 30), hoverColour, 1)) << hovered.getPixelAt (250, 30).toString();
    // Row 59 of the 64-pixel-high entry already lies outside the bar.
    EXPECT_TRUE (isClose (hovered.getPixelAt (250, 59), juce::Colours::black, 0)) << "the bar stops 6 pixels short";

    entry (0).mouseExit (mouseEvent (entry (0), {}));
    EXPECT_FALSE (entry (0).isHovered);

    // a separator under the first entry only
    auto brightness = [] (const juce::Image& picture, int y) { return picture.getPixelAt (150, y).getBrightness(); };
    const auto first = renderEntry (entry (0));
    const auto last = renderEntry (entry (1));
    // Two rows are summed because the separator may fall on row 60, row 61 or both; on the last
    // entry neither row is lit.
    EXPECT_GT (brightness (first, 60) + brightness (first, 61), 0.8f);
    EXPECT_EQ (brightness (last, 60) + brightness (last, 61), 0.0f);
}
