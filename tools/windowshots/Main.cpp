#include "TestFolders.h"
#include "WindowShots.h"

#include "QuillmereEQ.h"
#include "QuillmereEQEditor.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
    const char* const usage =
        "usage: quillmere-windowshots OUTDIR\n"
        "Writes PNG pictures of the plug-in window into OUTDIR: the window at scales 0.5, 0.75,\n"
        "1, 1.25 and 2 (window-scale-*.png), at scale 1 with double pixel density, the about\n"
        "overlay with and without its bubble, and the news panel with one and three entries.\n"
        "Runs with a private home folder, so no real settings or presets are read or written.\n";
}

int main (int argc, char* argv[])
{
    if (argc != 2 || juce::String (argv[1]).startsWith ("-"))
    {
        const auto helpRequested = argc == 2 && (juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h");
        std::fputs (usage, helpRequested ? stdout : stderr);
        return helpRequested ? 0 : 2;
    }

    // relative to where the tool was started, before the environment is changed
    const auto outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    // The processor reads and writes the maker's settings and presets under the documents
    // folder; pictures are taken with a fresh one that is thrown away afterwards.
    const auto home = TestFolders::makePrivateHome ("quillmere-windowshots");

    WindowShots::Report report;

    {
        const juce::ScopedJuceInitialiser_GUI juce;

        // the processor makes the real window, as the plug-in's factory arranges
        QuillmereEQ::setEditorMaker ([] (QuillmereEQ& processor) -> juce::AudioProcessorEditor*
                                     { return new QuillmereEQEditor (processor); });

        report = WindowShots::renderAll (outputFolder);
    }

    home.deleteRecursively();

    for (const auto& file : report.written)
        std::printf ("%s (%lld bytes)\n", file.getFullPathName().toRawUTF8(), (long long) file.getSize());

    for (const auto& failure : report.failures)
        std::fprintf (stderr, "quillmere-windowshots: %s\n", failure.toRawUTF8());

    return report.failures.isEmpty() ? 0 : 1;
}
