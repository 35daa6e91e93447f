#include "ControlsTestSupport.h"

#include "TorvexLookAndFeel.h"
#include "TorvexMenus.h"

using namespace VennacordeTorvex;
using namespace ControlsTest;

namespace
{
    /** A window that notes the area of every paint. */
    struct PaintRecorder : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::grey);
            areas.add (g.getClipBounds());
        }

        juce::Array<juce::Rectangle<int>> areas;
    };
}

// On X11 the area a closed menu uncovered was not always painted again, which left the menu's
// picture on the window; the window is therefore painted whole once a menu has closed.
TEST (TorvexMenus, AClosedMenuHasTheWholeWindowPaintedAgainAndAnswersItsOwner)
{
    SharedTorvexLookAndFeel lookAndFeel;
    PaintRecorder window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);

    // a menu closes at once while none of the process's windows has the focus
    window.setWantsKeyboardFocus (true);
    window.toFront (true);
    window.grabKeyboardFocus();

    juce::Component owner;
    window.addAndMakeVisible (owner);
    owner.setBounds (10, 10, 50, 20);
    ASSERT_TRUE (pumpUntil ([&] { return ! window.areas.isEmpty(); }));

    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    int answer = -1;
    TorvexMenus::showAsync (menu, juce::PopupMenu::Options().withTargetComponent (&owner), owner,
                            [&] (int result) { answer = result; });
    pumpMessages (50);

    window.areas.clear();
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu was open";
    ASSERT_TRUE (pumpUntil ([&] { return answer == 0; }));
    EXPECT_TRUE (pumpUntil ([&] { return window.areas.contains (window.getLocalBounds()); }))
        << "painted again: " << window.areas.size() << " areas, the first " << window.areas[0].toString();

    // an owner deleted while its menu is open hears nothing
    auto doomed = std::make_unique<juce::Component>();
    window.addAndMakeVisible (*doomed);
    bool heard = false;
    TorvexMenus::showAsync (menu, juce::PopupMenu::Options().withTargetComponent (doomed.get()), *doomed,
                            [&] (int) { heard = true; });
    doomed.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    EXPECT_FALSE (heard);

    window.removeFromDesktop();
}
