#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/*  The window's pictures decode to about 100 MB of pixels (the film strips above all), which
    takes some 300 ms: too long for a window to open. They are decoded once per process into
    JUCE's image cache and shared by every window of every instance; an instance of the plug-in
    starts decoding them in the background when it is created and keeps them for as long as it
    lives, so its window opens without decoding anything. When the last instance goes, the
    cache frees them a few seconds later. */
namespace WindowArt
{
    /** Every picture file the main window shows. */
    juce::StringArray getPictureFiles();

    /** Decodes one picture file (into JUCE's image cache). */
    using Decode = std::function<juce::Image (const juce::String& fileName)>;

    /** Starts decoding the pictures on a background thread, unless another handle already did;
        the pictures stay decoded while any handle lives. Dropping the last handle while the
        thread runs stops it after the picture in hand. `decode` defaults to the artwork's
        own decoding. */
    std::shared_ptr<void> keepDecoded (Decode decode = {});

    /** Called by a window before it takes its pictures: when a decoding thread is still at
        work, decodes on the calling thread every picture the thread has not started. It never
        waits for the thread, which runs at low priority and may get no time on a busy machine:
        a picture still in the thread's hands is decoded again when the window asks for it. */
    void finishDecoding();
}
