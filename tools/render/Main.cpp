/*
 * Command-line entry for the offline renderer. It gathers the arguments as UTF-8, parses them, and
 * answers --help or a parse error before JUCE is started. Only then does it set up JUCE, list the
 * parameters or render, and it shows a progress bar on standard error. Exit codes are 0 for
 * success, 2 for a usage error and 1 for a failed render.
 */
#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace
{
    /** A one-line bar on standard error, redrawn when the percentage changes. Only used when
        standard error is a terminal and the file is long enough to make waiting noticeable. */
    class ProgressBar
    {
    public:
        void update (double fraction)
        {
            // Truncates the fraction, so 0.999 shows 99% and 100% appears only at the end.
            const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));

            // Redraws at most 101 times however many blocks report progress.
            if (percent == lastPercent)
                return;

            lastPercent = percent;
            constexpr int width = 40;
            const auto filled = percent * width / 100;
            // The leading carriage return moves back to the start of the line, so each bar
            // overwrites the last.
            std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                          juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
            std::fflush (stderr);
        }

        void finish()
        {
            // Ends the bar's line only if one was drawn, so the output stays untouched for short
            // files or when standard error is not a terminal.
            if (lastPercent >= 0)
                std::fputs ("\n", stderr);
        }

    private:
        // -1 means nothing has been drawn yet, and it differs from every clamped percentage.
        int lastPercent = -1;
    };

}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = QuillmereRender::parseCommandLine (arguments, juce::File::getCurrentWorkingDirectory());

    if (parsed.helpRequested)
    {
        std::fputs (QuillmereRender::getUsageText().toRawUTF8(), stdout);
        return 0;
    }

    if (parsed.error.isNotEmpty())
    {
        std::fprintf (stderr, "quillmere-render: %s (try --help)\n", parsed.error.toRawUTF8());
        // Usage errors exit with 2, unlike render failures, which exit with 1.
        return 2;
    }

    // The processor expects JUCE's message manager to exist.
    const juce::ScopedJuceInitialiser_GUI juce;

    if (parsed.listRequested)
    {
        std::fputs (QuillmereRender::describeParameters().toRawUTF8(), stdout);
        return 0;
    }

    constexpr double longFileSeconds = 10.0;
    const auto onTerminal = isatty (STDERR_FILENO) != 0;
    ProgressBar bar;

    const auto result = QuillmereRender::renderFile (parsed.options, [&] (juce::int64 done, juce::int64 total, double sampleRate)
    {
        // The length is compared in samples, so at 44100 Hz the bar appears only for files of at
        // least 441000 samples.
        if (onTerminal && (double) total >= longFileSeconds * sampleRate)
            bar.update ((double) done / (double) total);
    });

    // Called before an error is printed, so the message starts on a fresh line instead of after
    // the bar.
    bar.finish();

    if (result.failed())
    {
        std::fprintf (stderr, "quillmere-render: %s\n", result.getErrorMessage().toRawUTF8());
        return 1;
    }

    return 0;
}
