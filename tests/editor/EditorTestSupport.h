#pragma once

#include "ControlsTestSupport.h"
#include "FrameworkTestSupport.h"

#include "QuillmereEQEditor.h"
#include "QuillmereEQPluginWindow.h"
#include "TorvexArtwork.h"
#include "TorvexLockMenu.h"
#include "WindowTestView.h"

namespace EditorTest
{

using WindowView = QuillmereEQPluginWindow::TestView;
using TopButton = WindowView::TopButton;

/** Lets the processor make the real window, as the plug-in's factory does. */
inline void installEditorMaker()
{
    QuillmereEQ::setEditorMaker ([] (QuillmereEQ& processor) -> juce::AudioProcessorEditor*
                                 { return new QuillmereEQEditor (processor); });
}

/** Records what the host is told: parameter changes and gestures. */
struct HostRecorder : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.add (juce::String (index) + "=" + juce::String (value));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override    { gestures.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override      { gestures.add ("end " + juce::String (index)); }

    juce::StringArray changes, gestures;
};

/** A processor with the maker's folders of its own and an open editor. Menus and dialogs are
    answered by the test instead of being shown; links are recorded instead of opened. */
class WindowFixture : public ::testing::Test
{
protected:
    WindowFixture()
    {
        installEditorMaker();
        processor->addListener (&host);
    }

    ~WindowFixture() override
    {
        closeEditor();
        processor->removeListener (&host);
    }

    /** Opens the editor (closing one that is open). */
    void openEditor()
    {
        closeEditor();
        editor.reset (dynamic_cast<QuillmereEQEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        window = editor->getPluginWindow();

        view().showMenu() = [this] (juce::PopupMenu& menu, juce::Button* owner)
        {
            shownMenus.add (ControlsTest::describe (menu));
            menuOwners.add (owner);
        };

        defaultOpenLink = view().openLink();
        view().openLink() = [this] (const juce::String& link) { openedLinks.add (link); return true; };
    }

    /** The open window's parts. */
    WindowView view() const
    {
        jassert (window != nullptr);
        return WindowView (*window);
    }

    void closeEditor()
    {
        window = nullptr;
        editor.reset();
    }

    /** Waits (generously) for the window's next poll to have run. */
    void waitForTick()
    {
        ControlsTest::pumpMessages (3 * QuillmereEQPluginWindow::refreshIntervalMilliseconds);
    }

    juce::RangedAudioParameter& parameter (const juce::String& name)  { return EngineTest::parameter (*processor, name); }

    FrameworkTest::ScopedDocumentsFolder documents;
    std::unique_ptr<QuillmereEQ> processor = std::make_unique<QuillmereEQ>();
    HostRecorder host;
    std::unique_ptr<QuillmereEQEditor> editor;
    QuillmereEQPluginWindow* window = nullptr;

    juce::StringArray shownMenus, openedLinks;
    std::function<bool (const juce::String&)> defaultOpenLink;
    juce::Array<juce::Button*> menuOwners;
};

} // namespace EditorTest
