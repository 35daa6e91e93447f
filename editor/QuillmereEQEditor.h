#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "QuillmereEQ.h"

class QuillmereEQPluginWindow;

/** The plug-in window as the host sees it: a thin shell that owns the main window and a resize
    corner, and keeps the window's scale.

    The main window is laid out once in a 720 x 346 design space and drawn through a scale
    transform; the shell only decides how big it is. The scale lives in the processor (so it
    survives closing and reopening the editor) and in the product settings as "WindowSize" (so
    new instances open at the last size), written two seconds after the last resize.
*/
class QuillmereEQEditor : public juce::AudioProcessorEditor,
                          private juce::Timer
{
public:
    static constexpr int designWidth = 720;
    static constexpr int designHeight = 346;
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 2.0;
    static constexpr int cornerSize = 18;
    static constexpr float cornerRestingAlpha = 0.2f;
    static constexpr int saveDelayMilliseconds = 2000;

    explicit QuillmereEQEditor (QuillmereEQ&);
    ~QuillmereEQEditor() override;

    /** The editor's size at a scale: each side truncated toward zero (1.25 gives 900 x 432). */
    static juce::Rectangle<int> sizeForScale (double scale);

    static double clampScale (double scale)     { return juce::jlimit (minimumScale, maximumScale, scale); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    QuillmereEQPluginWindow* getPluginWindow() const noexcept      { return pluginWindow.get(); }
    juce::ResizableCornerComponent* getResizer() const noexcept    { return resizer.get(); }
    juce::ComponentBoundsConstrainer* getConstrainer() const noexcept { return resizeConstrainer.get(); }

    /** Writes the current scale to the product settings now (what the save timer does). */
    void saveWindowScale();

private:
    void timerCallback() override;
    void applyLimits();

    std::unique_ptr<QuillmereEQPluginWindow> pluginWindow;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    std::unique_ptr<juce::ComponentBoundsConstrainer> resizeConstrainer;
    QuillmereEQ& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereEQEditor)
};
