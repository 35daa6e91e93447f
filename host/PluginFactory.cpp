/*
 * Implements the two thread-local scopes declared in CreatedProcessor.h and the factory that
 * JUCE's client calls. Each scope saves the thread's previous value on construction and restores
 * it in its destructor, so nested scopes unwind in reverse order. createPluginFilter checks
 * describingOnly to pick a bare processor, and reports full processors to the innermost catcher.
 */
#include "CreatedProcessor.h"
#include "QuillmereEQ.h"
#include "QuillmereEQEditor.h"
#include "WindowArt.h"

namespace
{
    thread_local ScopedProcessorCatcher* currentCatcher = nullptr;
    thread_local bool describingOnly = false;
}

ScopedDescriptionOnly::ScopedDescriptionOnly() noexcept
    : outer (describingOnly)
{
    describingOnly = true;
}

ScopedDescriptionOnly::~ScopedDescriptionOnly()
{
    describingOnly = outer;
}

bool ScopedDescriptionOnly::isActive() noexcept
{
    return describingOnly;
}

ScopedProcessorCatcher::ScopedProcessorCatcher() noexcept
    : outer (currentCatcher)
{
    currentCatcher = this;
}

ScopedProcessorCatcher::~ScopedProcessorCatcher()
{
    currentCatcher = outer;
}

void ScopedProcessorCatcher::processorCreated (juce::AudioProcessor& processor) noexcept
{
    // Only the innermost catcher receives the processor; outer catchers see nothing created while
    // an inner one lives.
    if (currentCatcher != nullptr)
        currentCatcher->caught = &processor;
}

// The plug-in client calls this once to describe the plug-in and once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    QuillmereEQ::setEditorMaker ([] (QuillmereEQ& processor) -> juce::AudioProcessorEditor*
                                 { return new QuillmereEQEditor (processor); });

    // A description-only processor gets no window resources and is never reported to a catcher.
    if (ScopedDescriptionOnly::isActive())
        return new QuillmereEQ (QuillmereEQ::StartupServices::skip);

    auto* processor = new QuillmereEQ();
    processor->windowResources = WindowArt::keepDecoded();
    ScopedProcessorCatcher::processorCreated (*processor);
    return processor;
}
