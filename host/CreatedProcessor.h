#pragma once

namespace juce
{
    class AudioProcessor;
}

/** Tells a format wrapper of our own which processor JUCE's plug-in client created during one
    of the client's calls (the client keeps its processor to itself). While a catcher lives on a
    thread, the factory hands it every processor it makes on that thread; catchers nest. */
class ScopedProcessorCatcher
{
public:
    ScopedProcessorCatcher() noexcept;
    ~ScopedProcessorCatcher();

    /** The last processor created on this thread while this catcher lived, or nullptr. */
    juce::AudioProcessor* get() const noexcept  { return caught; }

    /** Called by the factory for every processor it creates. */
    static void processorCreated (juce::AudioProcessor& processor) noexcept;

private:
    juce::AudioProcessor* caught = nullptr;
    ScopedProcessorCatcher* const outer;

    ScopedProcessorCatcher (const ScopedProcessorCatcher&) = delete;
    ScopedProcessorCatcher& operator= (const ScopedProcessorCatcher&) = delete;
};

/** While one lives on a thread, the factory makes processors that only describe the plug-in:
    built-in defaults, no start-up services (settings files, the Init preset, the news request)
    and no window art. JUCE's LV2 helper creates a processor at build time to write the .ttl
    files, and a build must neither write settings into the builder's home nor ask for news,
    nor publish the builder's own Init preset as the plug-in's defaults. (The helper also opens
    the window once, for its size, and the preset box then finds or makes the presets folder.) */
class ScopedDescriptionOnly
{
public:
    ScopedDescriptionOnly() noexcept;
    ~ScopedDescriptionOnly();

    static bool isActive() noexcept;

private:
    const bool outer;

    ScopedDescriptionOnly (const ScopedDescriptionOnly&) = delete;
    ScopedDescriptionOnly& operator= (const ScopedDescriptionOnly&) = delete;
};
