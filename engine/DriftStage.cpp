#include "DriftStage.h"

#include "RandomFloats.h"

namespace VennacordeTorvex
{

DriftStage::DriftStage()
{
    // The gains start at unity: starting them at the ramp type's 0.01 would fade every new
    // instance in from -40 dB over most of a second.
    gainLeft.setCurrentAndTargetValue (1.0f);
    gainRight.setCurrentAndTargetValue (1.0f);
}

void DriftStage::seed (juce::int64 seed)
{
    random.setSeed (seed);
    lfoLeft.setSeed (seed + 1);
    lfoRight.setSeed (seed + 2);
}

void DriftStage::prepare (double sampleRate, bool analogOn)
{
    // Left first; each rate's fraction is drawn before its whole part, giving 2 to 5 Hz.
    for (auto [lfo, depth] : { std::pair { &lfoLeft, 0.0996f }, std::pair { &lfoRight, 0.08976f } })
    {
        lfo->prepare ((float) sampleRate);
        const auto fraction = random.nextFloat();
        lfo->setRate ((float) (2 + random.nextInt (3)) + fraction);
        lfo->getDepth().reset (sampleRate, 0.01);
        lfo->getDepth().setTargetValue (depth);
    }

    gainLeft.reset (sampleRate, 0.2 * random.nextFloat() + 0.5678);
    gainRight.reset (sampleRate, 0.2 * random.nextFloat() + 0.5);

    amount.reset (sampleRate, 0.01);
    amount.setCurrentAndTargetValue (analogOn ? 1.0f : 0.0f);
}

void DriftStage::advanceSources (int numSamples, bool moving) noexcept
{
    if (moving)
    {
        lfoLeft.fillNextValues (lfoLeftValues, numSamples);
        lfoRight.fillNextValues (lfoRightValues, numSamples);

        // A settled amount gives its target on every sample.
        amountPerSample = amount.isSmoothing();

        if (amountPerSample)
            amount.fillNextValues (amounts, numSamples);
    }
    else
    {
        lfoLeft.skip (numSamples);
        lfoRight.skip (numSamples);
        amount.skip (numSamples);
        skipRandomFloats (random, 2 * numSamples);
    }
}

void DriftStage::drawRandomNumbers (int numSamples, bool avx2) noexcept
{
    // Two per sample, left and right, into the targets' places.
    fillRandomFloats (random, targets, 2 * numSamples, avx2);
}

} // namespace VennacordeTorvex
