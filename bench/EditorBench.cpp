// Figures for the plug-in window: how long an editor takes to open (the first in a process,
// again, and a second instance's), what a second open editor adds to the resident memory, and
// the CPU the open window costs while nothing changes and while the host automates every knob.
// Needs an X display (tools/with-display.sh); prints one line per figure.

#include "QuillmereEQ.h"
#include "QuillmereEQEditor.h"
#include "WindowArt.h"
#include "TestFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    /** Runs the message loop as a host does: asleep until the next message. A 100 ms timer
        (started in main) wakes it, so it never sleeps past the end by much. */
    void pump (int milliseconds)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);

        while (Clock::now() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    double residentMegabytes()
    {
        long pages = 0, resident = 0;

        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;

            std::fclose (statm);
        }

        return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    double cpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6
             + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1.0e-6;
    }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor (QuillmereEQ& processor, bool onScreen)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

        if (onScreen)
        {
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }

        return editor;
    }

    /** Percent of one core used by this process while the message loop runs for `seconds`. */
    double cpuPercentWhilePumping (double seconds)
    {
        const auto cpuStart = cpuSeconds();
        const auto wallStart = Clock::now();
        pump ((int) (seconds * 1000.0));
        return 100.0 * (cpuSeconds() - cpuStart) / (millisecondsSince (wallStart) / 1000.0);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }
}

int main()
{
    const auto home = TestFolders::makePrivateHome ("quillmere-editor-bench");
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        QuillmereEQ::setEditorMaker ([] (QuillmereEQ& p) -> juce::AudioProcessorEditor* { return new QuillmereEQEditor (p); });

        struct Heartbeat : juce::Timer { void timerCallback() override {} } heartbeat;
        heartbeat.startTimer (100);

        // The worst case: the window is opened the moment the first instance exists, before
        // the pictures are decoded.
        const auto beforeAny = residentMegabytes();
        auto first = std::make_unique<QuillmereEQ>();
        first->windowResources = WindowArt::keepDecoded();
        auto start = Clock::now();
        auto editor = openEditor (*first, false);
        const auto immediateOpen = millisecondsSince (start);
        const auto afterFirst = residentMegabytes();
        editor.reset();
        first.reset();
        pump (6000); // the last instance is gone: the cache lets the pictures go

        // As a host does it: instances are created, and the user opens a window later.
        const auto afterRelease = residentMegabytes();
        first = std::make_unique<QuillmereEQ>();
        first->windowResources = WindowArt::keepDecoded();
        auto second = std::make_unique<QuillmereEQ>();
        second->windowResources = WindowArt::keepDecoded();
        pump (1000);
        start = Clock::now();
        editor = openEditor (*first, false);
        const auto coldOpen = millisecondsSince (start);

        std::vector<double> reopen;

        for (int i = 0; i < 15; ++i)
        {
            editor.reset();
            start = Clock::now();
            editor = openEditor (*first, false);
            reopen.push_back (millisecondsSince (start));
        }

        const auto beforeSecond = residentMegabytes();
        start = Clock::now();
        auto secondEditor = openEditor (*second, false);
        const auto secondOpen = millisecondsSince (start);
        const auto afterSecond = residentMegabytes();

        std::printf ("editor open at once with the first instance: %8.1f ms\n", immediateOpen);
        std::printf ("editor open, first in the process:   %8.1f ms\n", coldOpen);
        std::printf ("editor open again (median of 15):    %8.1f ms\n", median (reopen));
        std::printf ("second instance's editor open:       %8.1f ms\n", secondOpen);
        std::printf ("resident memory, no editor:           %8.1f MB\n", beforeAny);
        std::printf ("  first instance and editor add:      %8.1f MB\n", afterFirst - beforeAny);
        std::printf ("  left after the last instance went:  %8.1f MB\n", afterRelease - beforeAny);
        std::printf ("  second open editor adds:            %8.1f MB\n", afterSecond - beforeSecond);

        secondEditor.reset();
        editor.reset();

        // What the message loop and an empty JUCE window cost on their own, for comparison:
        // JUCE 7.0.5 runs a vertical-blank timer for every window on Linux (100 Hz when the
        // display reports no rate, as Xvfb does).
        std::printf ("idle CPU, no window:                 %8.2f %% of a core\n", cpuPercentWhilePumping (3.0));

        {
            juce::Component plain;
            plain.setOpaque (true);
            plain.setSize (720, 346);
            plain.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            plain.setVisible (true);
            pump (4000);
            std::printf ("idle CPU, an empty JUCE window:      %8.2f %% of a core\n", cpuPercentWhilePumping (5.0));
        }

        for (const auto scale : { 1.0, 2.0 })
        {
            first->windowScale = scale;
            auto shown = openEditor (*first, true);
            pump (4000); // the first paint, the size save and JUCE's repaint timer are over
            std::printf ("idle CPU, window open at scale %.1f:  %8.2f %% of a core\n", scale, cpuPercentWhilePumping (5.0));
        }

        // The host automates all eleven knobs from its own thread, every 10 ms.
        first->windowScale = 1.0;
        auto shown = openEditor (*first, true);
        pump (4000);

        std::atomic<bool> automating { true };
        std::thread host ([&]
        {
            juce::Random random (1);

            while (automating.load())
            {
                for (const auto& info : parameterTable)
                    if (info.mapping != ParameterInfo::Mapping::toggle)
                        first->parameterFor (info.id).setValue (random.nextFloat());

                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

        const auto automated = cpuPercentWhilePumping (5.0);
        automating.store (false);
        host.join();
        std::printf ("CPU, eleven knobs automated (100/s): %8.2f %% of a core (host thread included)\n", automated);
        shown.reset();
        second.reset();
        first.reset();
    }

    home.deleteRecursively();
    return result;
}
