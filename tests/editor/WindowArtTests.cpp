#include "ControlsTestSupport.h"

#include "WindowArt.h"

#include <atomic>
#include <thread>

using namespace ControlsTest;

// The decoding thread runs at low priority; on a busy machine it can sit in the middle of a
// picture for a long time. A window that opens then must not wait for it.
TEST (WindowArt, AnOpeningWindowDecodesWhatIsLeftAndNeverWaitsForTheThread)
{
    const auto messageThread = std::this_thread::get_id();
    juce::WaitableEvent release;
    std::atomic<bool> threadStuck { false };
    std::atomic<int> decodedByTheWindow { 0 };

    auto pictures = WindowArt::keepDecoded ([&] (const juce::String&)
    {
        if (std::this_thread::get_id() == messageThread)
        {
            ++decodedByTheWindow;
            return juce::Image();
        }

        threadStuck = true;
        release.wait (60000);
        threadStuck = false;
        return juce::Image();
    });

    ASSERT_TRUE (pumpUntil ([&] { return threadStuck.load(); }));

    WindowArt::finishDecoding();

    EXPECT_TRUE (threadStuck.load()) << "the window waited for the thread's picture";
    EXPECT_EQ (decodedByTheWindow.load(), WindowArt::getPictureFiles().size() - 1);

    release.signal();
    pictures.reset();
}
