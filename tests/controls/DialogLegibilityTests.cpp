#include "ControlsTestSupport.h"

#include "TestFolders.h"
#include "TorvexLookAndFeel.h"

#include <map>

using namespace VennacordeTorvex;
using namespace ControlsTest;

// Where the desktop offers no file dialog of its own (no zenity or kdialog), JUCE shows its own
// file browser, and its message boxes are JUCE's too. Both are drawn with the plug-in's look
// and feel, so the plug-in's palette must keep every text in them readable.
namespace
{
    double relativeLuminance (juce::Colour colour)
    {
        const auto channel = [] (juce::uint8 value)
        {
            const auto c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) + 0.0722 * channel (colour.getBlue());
    }

    double contrastRatio (juce::Colour a, juce::Colour b)
    {
        const auto la = relativeLuminance (a), lb = relativeLuminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    /** The contrast of the text drawn in an area: its commonest colour is taken for the
        background, the pixel that stands out most from it for the text. */
    double textContrast (const juce::Image& picture, juce::Rectangle<int> area)
    {
        area = area.getIntersection (picture.getBounds());
        std::map<juce::uint32, int> counts;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[picture.getPixelAt (x, y).getARGB()];

        if (counts.empty())
            return 0.0;

        const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(),
                                                                 [] (auto& a, auto& b) { return a.second < b.second; })->first);
        double best = 1.0;

        for (const auto& entry : counts)
            best = juce::jmax (best, contrastRatio (background, juce::Colour (entry.first)));

        return best;
    }

    /** Every component of `root` that shows a text of its own, with that text. */
    std::vector<std::pair<juce::Component*, juce::String>> textComponents (juce::Component& root)
    {
        std::vector<std::pair<juce::Component*, juce::String>> found;

        for (auto* child : root.getChildren())
        {
            if (! child->isVisible())
                continue;

            juce::String text;

            if (auto* label = dynamic_cast<juce::Label*> (child))                text = label->getText();
            else if (auto* editor = dynamic_cast<juce::TextEditor*> (child))     text = editor->getText();
            else if (auto* box = dynamic_cast<juce::ComboBox*> (child))          text = box->getText();
            else if (auto* button = dynamic_cast<juce::TextButton*> (child))     text = button->getButtonText();

            if (text.isNotEmpty())
                found.emplace_back (child, text);
            else
                for (auto& inner : textComponents (*child))
                    found.push_back (inner);
        }

        return found;
    }

    constexpr double legible = 4.5;   // WCAG's minimum for body text

    struct DialogFixture : public ::testing::Test
    {
        DialogFixture()
        {
            lookAndFeel->lookAndFeel.installPalette();
        }

        SharedTorvexLookAndFeel lookAndFeel;
    };
}

TEST_F (DialogFixture, EveryTextInTheFallbackSaveDialogIsLegible)
{
    const auto folder = TestFolders::createUniqueFolder ("dialog-presets");
    folder.getChildFile ("User").createDirectory();
    folder.getChildFile ("Warm Bass.vcp").replaceWithText ("<QuillmereEQ_SETTINGS/>");

    // As juce::FileChooser builds it for a save without a native dialog.
    const juce::WildcardFileFilter filter ("*.vcp", "*", "*.vcp");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting,
                                        folder.getChildFile ("Mine.vcp"), &filter, nullptr);
    juce::Component parent;
    juce::FileChooserDialogBox dialog ("Save Preset", {}, browser, true, browser.findColour (juce::AlertWindow::backgroundColourId),
                                       &parent);
    dialog.setSize (600, 500);

    // the folder is listed in the background
    auto* list = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return list->getModel()->getNumRows() == 2; }));
    pumpMessages (100);

    const auto picture = dialog.createComponentSnapshot (dialog.getLocalBounds());

    for (const auto& [component, text] : textComponents (dialog))
        EXPECT_GE (textContrast (picture, dialog.getLocalArea (component, component->getLocalBounds())), legible)
            << "\"" << text << "\" (" << typeid (*component).name() << ")";

    // The file list's rows and the title are painted, not components of their own.
    EXPECT_GE (textContrast (picture, dialog.getLocalArea (list, list->getLocalBounds()).reduced (2)), legible) << "the file list";

    const auto browserTop = dialog.getLocalArea (&browser, browser.getLocalBounds()).getY();
    EXPECT_GE (textContrast (picture, { 0, 0, dialog.getWidth(), browserTop }), legible) << "the title";

    folder.deleteRecursively();
}

TEST_F (DialogFixture, EveryTextInAMessageBoxIsLegible)
{
    juce::AlertWindow box ("Delete Preset", "Are you sure you want to delete Warm Bass?", juce::MessageBoxIconType::QuestionIcon);
    box.addButton ("OK", 1);
    box.addButton ("Cancel", 0);
    const auto picture = box.createComponentSnapshot (box.getLocalBounds());

    const auto texts = textComponents (box);
    ASSERT_EQ (texts.size(), 3u) << "the message and the two buttons";

    for (const auto& [component, text] : texts)
        EXPECT_GE (textContrast (picture, box.getLocalArea (component, component->getLocalBounds())), legible) << text;
}
