#include "TorvexProcessor.h"

#include "TorvexLockList.h"
#include "TorvexPresetLibrary.h"
#include "TorvexSafeXml.h"
#include "TorvexSettings.h"
#include "TorvexStateBlob.h"

#include <cmath>
#include <limits>
#include <vector>

namespace VennacordeTorvex
{

namespace
{
    juce::String getStateTreeTag()
    {
        return TorvexSettings::getBuildProductId() + "_SETTINGS";
    }

    /** The stored value of one parameter: its attribute read as a number, or the parameter's
        default when the attribute is missing, not a number or beyond the float range. */
    float getStoredValue (const juce::XmlElement& tree, const juce::String& attributeName, float defaultValue)
    {
        const auto* text = tree.hasAttribute (attributeName) ? &tree.getStringAttribute (attributeName) : nullptr;

        if (text == nullptr)
            return defaultValue;

        const auto value = getDoubleValueSafely (*text);

        // Narrowing a double beyond the float range is undefined, so that case is caught
        // before the cast rather than as an infinity after it.
        if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
            return defaultValue;

        return (float) value;
    }

    /** Keeps processing suspended for the duration, then restores whatever was in force
        before: loading the startup preset during construction must not end the suspension
        that construction started. */
    struct ScopedProcessingSuspension
    {
        explicit ScopedProcessingSuspension (juce::AudioProcessor& p) : processor (p), wasSuspended (suspend (p)) {}

        ~ScopedProcessingSuspension()
        {
            if (! wasSuspended)
                processor.suspendProcessing (false);
        }

        static bool suspend (juce::AudioProcessor& p)
        {
            // JUCE writes the flag under the callback lock but reads it without one. Holding the
            // lock makes reading and setting one step when the host restores state while the
            // window loads a preset.
            const juce::ScopedLock lock (p.getCallbackLock());
            const auto suspended = p.isSuspended();
            p.suspendProcessing (true);
            return suspended;
        }

        juce::AudioProcessor& processor;
        const bool wasSuspended;
    };
}

//==============================================================================
std::unique_ptr<juce::XmlElement> TorvexProcessor::buildStateTree()
{
    const auto& parameters = getParameters();
    std::vector<float> values ((size_t) parameters.size());

    {
        // The values are taken together, between two blocks; the element is built afterwards
        // so that the audio thread does not wait for the allocations.
        const juce::ScopedLock lock (getCallbackLock());

        for (int i = 0; i < parameters.size(); ++i)
            values[(size_t) i] = parameters[i]->getValue();
    }

    auto tree = std::make_unique<juce::XmlElement> (getStateTreeTag());

    for (int i = 0; i < parameters.size(); ++i)
        tree->setAttribute (parameters[i]->getName (50).removeCharacters (" "), (double) values[(size_t) i]);

    tree->setAttribute ("Version", "1.0.0");
    return tree;
}

bool TorvexProcessor::loadStateTree (const juce::XmlElement* tree, bool honourLocks)
{
    const ScopedProcessingSuspension suspension (*this);

    // Compared without regard to case, like XmlElement::hasTagName, but without its debug
    // assertion on a case mismatch: a lower-case tag is accepted on purpose.
    if (tree == nullptr || ! tree->getTagName().equalsIgnoreCase (getStateTreeTag()))
        return false;

    const auto lockedNames = honourLocks ? parameterLockList.get() : juce::StringArray();
    const juce::ScopedLock lock (getCallbackLock());

    for (auto* parameter : getParameters())
    {
        const auto name = parameter->getName (50);

        if (honourLocks && (parameter == powerSwitch || lockedNames.contains (name)))
            continue;

        const auto value = getStoredValue (*tree, name.removeCharacters (" "), parameter->getDefaultValue());

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    return true;
}

//==============================================================================
void TorvexProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = buildStateTree();
    tree->setAttribute ("Preset", currentPreset.get());
    tree->setAttribute ("ParameterLock", joinLockList (parameterLockList.get()));
    tree->setAttribute ("RandomLock", joinLockList (randomLockList.get()));

    writeStateBlob (*tree, destData);
}

void TorvexProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is too short, too large, refused or unparsable changes nothing at all.
    const auto root = readStateBlob (data, sizeInBytes);

    if (root == nullptr)
        return;

    // The preset and the locks are taken even from a tree of another product.
    currentPreset.set (root->getStringAttribute ("Preset"));
    parameterLockList.set (splitLockList (root->getStringAttribute ("ParameterLock")));
    randomLockList.set (splitLockList (root->getStringAttribute ("RandomLock")));

    loadStateTree (root.get(), false);
}

//==============================================================================
bool TorvexProcessor::loadPresetFile (const juce::String& path)
{
    currentPreset.set (path);

    std::unique_ptr<juce::XmlElement> tree;

    if (path.isNotEmpty())
        tree = readXmlFileSafely (juce::File::getCurrentWorkingDirectory().getChildFile (path));

    const auto applied = loadStateTree (tree.get(), true);
    presetFileLoaded();
    return applied;
}

bool TorvexProcessor::savePresetFile (const juce::File& file)
{
    const auto tree = buildStateTree();

    if (! TorvexPresetLibrary::writePresetFile (*tree, file))
        return false;

    currentPreset.set (file.getFullPathName());
    return true;
}

juce::String TorvexProcessor::getStateText()
{
    return TorvexPresetLibrary::stateTreeToText (*buildStateTree());
}

bool TorvexProcessor::loadStateText (const juce::String& text)
{
    if (text.isEmpty())
        return false;

    const auto tree = parseXmlSafely (text);
    return loadStateTree (tree.get(), false);
}

} // namespace VennacordeTorvex
