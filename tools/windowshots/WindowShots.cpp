/*
 * Opens the processor's real editor off screen again and again and writes PNG snapshots of it into
 * one folder, checking each picture's size, padlocks, fades and news entries along the way.
 * renderAll builds a Renderer whose run makes the output folder and a single processor with fixed
 * knob values and locks. Each render step then opens a fresh OpenWindow on that processor at some
 * scale, pumps the message queue until the wanted state shows, and saves. No check stops the run:
 * every problem is added to the Report's failures, and every saved file is added to written.
 */
#include "WindowShots.h"

#include "QuillmereEQ.h"
#include "QuillmereEQEditor.h"
#include "QuillmereEQPluginWindow.h"
#include "WindowTestView.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Modal loops are compiled out of this build: the message queue is pumped by hand, as JUCE's
// own plug-in wrappers do.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace WindowShots
{

namespace
{
    using VennacordeTorvex::NewsItem;

    /** Longest wait for a fade or a poll; only a failure waits this long. Generous because
        the machine may be busy with builds. */
    constexpr int waitLimitMilliseconds = 20000;

    // Drains every pending message, sleeps 2 ms and repeats until the time is up. The body runs at
    // least once, so even a wait of zero drains the queue once.
    void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        do
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }

            juce::Thread::sleep (2);
        }
        while (juce::Time::getMillisecondCounter() < end);
    }

    // Checks the condition before each 5 ms pump. It returns true at once when the condition
    // already holds, and false once waitLimitMilliseconds have passed without it holding.
    template <typename Condition>
    bool pumpUntil (Condition&& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pumpMessages (5);
        }

        return true;
    }

    /** Lets the window's poll run a few times, so the controls show what it would show. */
    void letWindowSettle()
    {
        // Three poll intervals, so the poll has run more than once before a picture is taken.
        pumpMessages (3 * QuillmereEQPluginWindow::refreshIntervalMilliseconds);
    }

    //==============================================================================
    struct ParameterValue
    {
        ParameterId id;
        // A value in 0 to 1, passed as is to setValueNotifyingHost.
        float normalised;
    };

    // Knobs spread over their whole travel (both ends included), switches in both states.
    constexpr ParameterValue parameterValues[] = {
        { ParameterId::lowGain, 0.0f },       { ParameterId::lowFreq, 0.35f },      { ParameterId::lowEnable, 1.0f },
        { ParameterId::lowMidGain, 0.72f },   { ParameterId::lowMidFreq, 0.5f },    { ParameterId::lowMidQ, 1.0f },
        { ParameterId::lowMidEnable, 0.0f },  { ParameterId::highMidGain, 0.25f },  { ParameterId::highMidFreq, 0.84f },
        { ParameterId::highMidQ, 0.12f },     { ParameterId::highMidEnable, 1.0f }, { ParameterId::highGain, 1.0f },
        { ParameterId::highFreq, 0.6f },      { ParameterId::highEnable, 1.0f },    { ParameterId::output, 0.5f },
        { ParameterId::softClip, 1.0f },      { ParameterId::analog, 0.0f },        { ParameterId::bypass, 0.0f },
    };

    // A large and a small knob and a switch locked against presets: their padlocks show.
    constexpr ParameterId lockedParameters[] = { ParameterId::lowMidGain, ParameterId::highMidQ, ParameterId::highEnable };

    // Every picture uses this one processor, so the knob values and locks set here appear in all
    // of them.
    std::unique_ptr<QuillmereEQ> makeProcessor()
    {
        auto processor = std::make_unique<QuillmereEQ>();

        for (const auto& value : parameterValues)
            processor->parameterFor (value.id).setValueNotifyingHost (value.normalised);

        // the window takes its lock flags from these lists when it is built
        auto locks = processor->parameterLockList.get();

        // Locks are stored by parameter name, not ID. addIfNotAlreadyThere keeps a name that is
        // already locked from being listed twice.
        for (auto id : lockedParameters)
            locks.addIfNotAlreadyThere (getParameterInfo (id).name);

        // The list is read, changed and written back whole, which keeps any locks it held before.
        processor->parameterLockList.set (locks);

        return processor;
    }

    //==============================================================================
    /** One editor, opened as the host would open it, at a given scale. */
    class OpenWindow
    {
    public:
        // windowScale must be set before createEditor, because the editor reads its size from it
        // when it is built.
        OpenWindow (QuillmereEQ& processor, double scaleToUse)
            : scale (scaleToUse)
        {
            // the editor takes its size from the scale the processor keeps
            processor.windowScale = scale;
            editor.reset (processor.createEditor());

            // window stays null when createEditor returns null or returns some other editor type,
            // and isOpen then reports false.
            if (auto* shell = dynamic_cast<QuillmereEQEditor*> (editor.get()))
                window = shell->getPluginWindow();

            if (editor != nullptr)
            {
                // The editor is shown and the message queue pumped, so timers and the poll run
                // before any snapshot.
                editor->setVisible (true);
                letWindowSettle();
            }
        }

        // The raw window pointer is cleared first, so it never points into an editor that has been
        // destroyed.
        ~OpenWindow()
        {
            // closing within the save delay drops the scale save: nothing is written for it
            window = nullptr;
            editor.reset();
        }

        bool isOpen() const     { return window != nullptr; }

        /** The open window's parts. */
        QuillmereEQPluginWindow::TestView view() const   { return QuillmereEQPluginWindow::TestView (*window); }

        juce::Image snapshot (float density) const
        {
            // The density is the snapshot's scale factor. At density 2, the image has twice the
            // editor's width and height in pixels.
            return editor->createComponentSnapshot (editor->getLocalBounds(), true, density);
        }

        const double scale;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        // Points into the editor, which owns it. Valid only while the editor lives.
        QuillmereEQPluginWindow* window = nullptr;
    };

    /** A left click at `position` (in `component`'s coordinates). */
    juce::MouseEvent leftClick (juce::Component& component, juce::Point<float> position)
    {
        // A single press with the left button, whose event time and mouse-down time are the same.
        // The component is both the event component and its originator, so position needs no
        // conversion.
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, position, now, 1, false);
    }

    // Returns the first count of the three fixed items. A count above three gives all three, and
    // zero or less gives an empty list.
    juce::Array<NewsItem> newsItems (int count)
    {
        const NewsItem all[] = {
            { "Quillmere EQ 1.1 is out", "A smoother bypass and two new preset folders.",
              "https://vennacorde.example/news/quillmere-eq-1-1", "update-110" },
            { "Half price until Sunday", "Every Vennacorde plug-in, this week only, with free updates for a year.",
              "https://vennacorde.example/news/sale", "news-sale-2026" },
            { "Tip of the week", "Double-click the resize corner to go back to the standard size.", "#", "news-tip-12" },
        };

        juce::Array<NewsItem> items;

        for (int i = 0; i < count && i < (int) std::size (all); ++i)
            items.add (all[i]);

        return items;
    }

    //==============================================================================
    class Renderer
    {
    public:
        explicit Renderer (const juce::File& folderToUse)
            : folder (folderToUse)
        {
        }

        // createDirectory also succeeds when the folder already exists. The processor is destroyed
        // before run returns, while JUCE is still initialised.
        Report run()
        {
            if (! folder.createDirectory())
            {
                report.failures.add ("cannot create " + folder.getFullPathName());
                return report;
            }

            processor = makeProcessor();

            // The five scales give five files, from window-scale-050.png to window-scale-200.png.
            for (const auto scale : { 0.5, 0.75, 1.0, 1.25, 2.0 })
                renderScale (scale);

            renderDoubleDensity();
            renderAbout();
            renderNews (1, "news-1-entry.png", false);
            renderNews (3, "news-3-entries-badge.png", true);

            processor.reset();
            return report;
        }

    private:
        static juce::String fileNameForScale (double scale)
        {
            // The scale in percent, padded to three digits. For example, 0.5 gives 50, then "050",
            // then window-scale-050.png, and 1.25 gives window-scale-125.png.
            return "window-scale-" + juce::String (juce::roundToInt (scale * 100.0)).paddedLeft ('0', 3) + ".png";
        }

        /** Writes the editor's snapshot, after checking it has the size the scale and pixel
            density give. */
        void save (const OpenWindow& open, float density, const juce::String& fileName)
        {
            const auto image = open.snapshot (density);
            const auto size = QuillmereEQEditor::sizeForScale (open.scale);
            // The expected bounds sit at 0,0, with the scale's size times the density. For
            // example, a width of 800 at density 2 expects 1600. On a mismatch, nothing is
            // written.
            const juce::Rectangle<int> expected (juce::roundToInt ((float) size.getWidth() * density),
                                                 juce::roundToInt ((float) size.getHeight() * density));

            if (image.getBounds() != expected)
            {
                report.failures.add (fileName + ": the picture is " + image.getBounds().toString()
                                     + ", expected " + expected.toString());
                return;
            }

            const auto file = folder.getChildFile (fileName);
            // FileOutputStream appends to a file that already exists, so an old picture is deleted
            // first.
            file.deleteFile();

            {
                // The stream is closed at the end of this scope, before the file is listed as
                // written.
                juce::FileOutputStream stream (file);

                if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
                {
                    report.failures.add ("cannot write " + file.getFullPathName());
                    return;
                }
            }

            report.written.add (file);
        }

        // Records the failure only when the condition is false, and returns the condition, so
        // callers can report and branch in one step.
        bool check (bool condition, const juce::String& failure)
        {
            if (! condition)
                report.failures.add (failure);

            return condition;
        }

        /** Checks that the locked controls show their padlocks (they are what these
            pictures are for). */
        void checkPadlocks (const OpenWindow& open, const juce::String& fileName)
        {
            // Counts the knobs and switches that are both flagged locked and showing their lock
            // icon. Both too many and too few record a failure, but the picture is still saved.
            int shown = 0;

            for (const auto& bound : open.view().controls().knobs)
                if (bound.control->parameterLocked && bound.control->lockIcon.isVisible())
                    ++shown;

            for (const auto& bound : open.view().controls().switches)
                if (bound.control->parameterLocked && bound.control->lockIcon.isVisible())
                    ++shown;

            check (shown == (int) std::size (lockedParameters),
                   fileName + ": " + juce::String (shown) + " padlocks show, expected " + juce::String ((int) std::size (lockedParameters)));
        }

        void renderScale (double scale)
        {
            const auto fileName = fileNameForScale (scale);
            // Each scale gets a fresh editor on the same processor, closed when this method
            // returns.
            OpenWindow open (*processor, scale);

            if (! check (open.isOpen(), fileName + ": the processor made no window"))
                return;

            checkPadlocks (open, fileName);
            save (open, 1.0f, fileName);
        }

        void renderDoubleDensity()
        {
            const juce::String fileName ("window-scale-100-density-2x.png");
            OpenWindow open (*processor, 1.0);

            if (check (open.isOpen(), fileName + ": the processor made no window"))
                save (open, 2.0f, fileName);
        }

        void renderAbout()
        {
            OpenWindow open (*processor, 1.0);

            if (! check (open.isOpen(), "about: the processor made no window"))
                return;

            auto& about = open.view().aboutWindow();
            // The overlay fades in, so the picture waits until it is visible and fully opaque.
            about.open();

            if (! check (pumpUntil ([&] { return about.isVisible() && about.getAlpha() == 1.0f; }),
                         "about.png: the about overlay did not fade in"))
                return;

            save (open, 1.0f, "about.png");

            // the fourth click on the logo brings up the bubble
            const juce::Point<float> logoCentre ((float) (about.panelX + about.panelWidth / 2), (float) (about.panelY + 35));

            // mouseDown is called directly, with no matching mouse-up, and each call counts as one
            // logo click.
            for (int i = 0; i < 4; ++i)
                about.mouseDown (leftClick (about, logoCentre));

            if (check (pumpUntil ([&] { return about.bubble.isVisible() && about.bubble.getAlpha() == 1.0f; }),
                       "about-bubble.png: the bubble did not fade in after four logo clicks"))
                save (open, 1.0f, "about-bubble.png");
        }

        void renderNews (int entries, const juce::String& fileName, bool withBadge)
        {
            OpenWindow open (*processor, 1.0);

            if (! check (open.isOpen(), fileName + ": the processor made no window"))
                return;

            auto& panel = open.view().notificationWindow();
            panel.showItems (newsItems (entries));

            if (withBadge)
            {
                // The badge count is set by hand, only for the picture that shows it, and
                // repainted so the snapshot includes it.
                open.view().newsBadge().amount = entries;
                open.view().newsBadge().repaint();
            }

            if (! check (pumpUntil ([&] { return panel.isVisible() && panel.getAlpha() == 1.0f; }),
                         fileName + ": the news panel did not fade in"))
                return;

            // the poll lights the news button while the panel shows
            letWindowSettle();
            // A wrong number of listed entries records a failure, but the picture is still saved
            // for inspection.
            check (panel.list.entries.size() == entries,
                   fileName + ": the panel lists " + juce::String (panel.list.entries.size()) + " entries");
            save (open, 1.0f, fileName);
        }

        const juce::File folder;
        std::unique_ptr<QuillmereEQ> processor;
        Report report;
    };
}

Report renderAll (const juce::File& folder)
{
    // A temporary Renderer does the whole run, and its report is returned by value.
    return Renderer (folder).run();
}

} // namespace WindowShots
