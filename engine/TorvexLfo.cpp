#include "TorvexLfo.h"

namespace VennacordeTorvex
{

TorvexLfo::TorvexLfo()
    : generator (juce::Time::currentTimeMillis())
{
    drawLevels();
    depth.setTargetValue (1.0f);
}

void TorvexLfo::prepare (float sampleRate) noexcept
{
    lfoSampleRate = sampleRate;
    increment = 256.0f * rate / lfoSampleRate;
}

void TorvexLfo::setRate (float cyclesPerSecond) noexcept
{
    rate = cyclesPerSecond;
    increment = 256.0f * rate / lfoSampleRate;
}

void TorvexLfo::drawLevels() noexcept
{
    firstLevel = generator.nextFloat() * 2.0f - 1.0f;
    secondLevel = generator.nextFloat() * 2.0f - 1.0f;
}

} // namespace VennacordeTorvex
