#include "QuillmereEQ.h"

#include "TorvexPresetLibrary.h"
#include "TorvexSafeXml.h"

#include <cmath>

using namespace VennacordeTorvex;

// Start-up services run during construction, and the processor's side of preset loading.

void QuillmereEQ::loadWindowScale()
{
    settings.loadProductSettings();

    const auto* stored = settings.productSettings->hasAttribute ("WindowSize")
                             ? &settings.productSettings->getStringAttribute ("WindowSize")
                             : nullptr;

    // Text that is not a number reads as 0 and so gives the smallest size; a NaN (or an absurd
    // exponent) would pass through the clamp and is treated as missing.
    const auto scale = stored != nullptr ? getDoubleValueSafely (*stored) : 1.0;
    windowScale = std::isnan (scale) ? 1.0 : juce::jlimit (0.5, 2.0, scale);
}

void QuillmereEQ::loadStartupPreset()
{
    const auto initFile = settings.getPresetsFolder().getChildFile (TorvexPresetLibrary::startupPresetName);

    if (! initFile.existsAsFile())
    {
        setBuiltInDefaults();
        return;
    }

    // The lock lists are still empty, so every parameter but "Bypass" follows the file.
    if (! loadPresetFile (initFile.getFullPathName()))
        setBuiltInDefaults();

    // What "Init" sets becomes what resetting a parameter returns to.
    for (auto* parameter : getParameters())
    {
        if (auto* floatParameter = dynamic_cast<TorvexParameterFloat*> (parameter))
            floatParameter->setDefaultPlainValue (floatParameter->convertFrom0to1 (floatParameter->getValue()));
        else if (auto* boolParameter = dynamic_cast<TorvexParameterBool*> (parameter))
            boolParameter->setDefaultValue (boolParameter->getValue());
        else if (auto* choiceParameter = dynamic_cast<TorvexParameterChoice*> (parameter))
            choiceParameter->setDefaultPlainValue (choiceParameter->convertFrom0to1 (choiceParameter->getValue()));
    }
}

void QuillmereEQ::presetFileLoaded()
{
    // Every band recomputes its coefficients at the next block; the ramps still glide.
    forceCoefficientUpdate.store (true);
}
