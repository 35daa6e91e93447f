#include "QuillmereChain.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

using namespace VennacordeTorvex;
using namespace ChainReference;

namespace
{
    /** The engine's chain and the reference side by side, driven identically, as the processor
        drives its chain: targets at block starts, switch ramps that belong to the parameters. */
    class ChainPair
    {
    public:
        ChainPair (juce::int64 seed, bool baselineInstructions)
        {
            if (baselineInstructions)
                fast.useBaselineInstructionSet();

            fast.seedRandomSources (seed);
            reference.seedRandomSources (seed);

            for (int i = 0; i < numSwitches; ++i)
            {
                fastSwitchRamps[i].setCurrentAndTargetValue (1.0f);
                referenceSwitchRamps[i].setCurrentAndTargetValue (1.0f);
            }

            for (int band = 0; band < 4; ++band)
            {
                fastSwitches.bandEnable[band] = &fastSwitchRamps[band];
                referenceSwitches.bandEnable[band] = &referenceSwitchRamps[band];
            }

            fastSwitches.analog = &fastSwitchRamps[analog];
            fastSwitches.softClip = &fastSwitchRamps[softClip];
            fastSwitches.output = &fastSwitchRamps[output];
            referenceSwitches.analog = &referenceSwitchRamps[analog];
            referenceSwitches.softClip = &referenceSwitchRamps[softClip];
            referenceSwitches.output = &referenceSwitchRamps[output];
        }

        enum Switch { enableLow, enableLowMid, enableHighMid, enableHigh, analog, softClip, output, numSwitches };

        void prepare (double rate, bool analogOn)
        {
            fast.prepare (rate, analogOn);
            reference.prepare (rate, analogOn);
        }

        void setBand (int band, float gain, float frequency, float q)
        {
            fast.setBandTargets ((QuillmereChain::BandIndex) band, gain, frequency, q);
            reference.setBandTargets ((ReferenceChain::BandIndex) band, gain, frequency, q);
        }

        void setAnalog (bool on)
        {
            fast.setAnalogTargets (on);
            reference.setAnalogTargets (on);
            setSwitch (analog, on ? 1.0f : 0.0f);
        }

        void setSwitch (Switch which, float value)
        {
            fastSwitchRamps[which].setTargetValue (value);
            referenceSwitchRamps[which].setTargetValue (value);
        }

        /** Runs both chains on the same block; returns the first mismatch as text, or empty. */
        juce::String process (const std::vector<float>& left, const std::vector<float>& right, bool force)
        {
            auto fastLeft = left, fastRight = right, referenceLeft = left, referenceRight = right;
            const auto n = (int) left.size();
            fast.beginBlock (fastSwitches, force);
            fast.process (fastLeft.data(), fastRight.data(), n, fastSwitches);
            reference.process (referenceLeft.data(), referenceRight.data(), n, referenceSwitches, force);

            for (int i = 0; i < n; ++i)
            {
                for (auto [a, b, name] : { std::tuple { fastLeft[(size_t) i], referenceLeft[(size_t) i], "left" },
                                           std::tuple { fastRight[(size_t) i], referenceRight[(size_t) i], "right" } })
                {
                    if (! (a == b || (std::isnan (a) && std::isnan (b))))
                        return juce::String (name) + " sample " + juce::String (i) + " of " + juce::String (n) + ": "
                               + juce::String (a, 9) + " instead of " + juce::String (b, 9);
                }
            }

            return {};
        }

    private:
        QuillmereChain fast;
        ReferenceChain reference;
        TorvexSmoothedValue fastSwitchRamps[numSwitches];
        RefSmoothedValue referenceSwitchRamps[numSwitches];
        ChainSwitches fastSwitches;
        RefSwitches referenceSwitches;
    };

    struct Ranges
    {
        float low, high;
    };

    // Plain ranges of the band parameters (gain, frequency, Q).
    constexpr Ranges gainRange { 0.063096f, 15.848932f };
    constexpr Ranges frequencyRanges[] { { 20.0f, 500.0f }, { 200.0f, 2500.0f }, { 600.0f, 7000.0f }, { 2000.0f, 20000.0f } };
    constexpr Ranges qRange { 0.1f, 10.0f };

    float logRandom (juce::Random& random, Ranges range)
    {
        return std::exp (std::log (range.low) + random.nextFloat() * (std::log (range.high) - std::log (range.low)));
    }

    std::vector<float> makeInput (juce::Random& random, int n, int kind)
    {
        std::vector<float> samples ((size_t) n);

        for (auto& s : samples)
        {
            const auto noise = random.nextFloat() * 2.0f - 1.0f;

            switch (kind)
            {
                case 0:  s = 0.0f; break;                   // silence: the filters flush
                case 1:  s = noise * 1.0e-9f; break;        // around the flushing bound
                case 2:  s = noise * 4.0f; break;           // loud: the saturation curve's knee
                default: s = noise * 0.5f; break;
            }
        }

        return samples;
    }

    struct Scenario
    {
        const char* name;
        juce::int64 seed;
        double rate;
        bool analogAtStart;
        float changeProbability;    // per block, for each kind of change
        bool bandsChange;
        bool analogChanges;
        bool switchesChange;
        int numBlocks;
    };

    void runScenario (const Scenario& scenario, bool baselineInstructions)
    {
        SCOPED_TRACE (juce::String (scenario.name) + (baselineInstructions ? ", baseline instructions" : ""));
        juce::Random random (scenario.seed);
        ChainPair chains (scenario.seed * 7 + 1, baselineInstructions);

        auto analogOn = scenario.analogAtStart;
        chains.setAnalog (analogOn);
        chains.prepare (scenario.rate, analogOn);

        // Above Nyquist the designs are unstable and any difference grows without bound; both
        // chains then end in the same NaNs, but at slightly different samples.
        const auto randomiseBand = [&] (int band)
        {
            const auto frequency = std::min (logRandom (random, frequencyRanges[band]), (float) (0.45 * scenario.rate));
            chains.setBand (band, logRandom (random, gainRange), frequency,
                            (band == 1 || band == 2) ? logRandom (random, qRange) : 1.0f);
        };

        for (int band = 0; band < 4; ++band)
            randomiseBand (band);

        const int blockSizes[] { 1, 2, 3, 7, 64, 100, 255, 256, 257, 441, 512, 1000, 4096 };
        auto force = true;

        for (int block = 0; block < scenario.numBlocks; ++block)
        {
            const auto p = scenario.changeProbability;

            for (int band = 0; band < 4; ++band)
                if (scenario.bandsChange && random.nextFloat() < p)
                    randomiseBand (band);

            if (scenario.switchesChange)
            {
                for (auto which : { ChainPair::enableLow, ChainPair::enableLowMid, ChainPair::enableHighMid, ChainPair::enableHigh,
                                    ChainPair::softClip })
                    if (random.nextFloat() < p)
                        chains.setSwitch (which, random.nextFloat() < 0.15f ? random.nextFloat() : (float) random.nextInt (2));

                if (random.nextFloat() < p)
                    chains.setSwitch (ChainPair::output, random.nextFloat() * 4.0f);
            }

            if (scenario.analogChanges && random.nextFloat() < p * 0.5f)
            {
                analogOn = ! analogOn;
                chains.setAnalog (analogOn);
            }

            if (random.nextFloat() < 0.01f)
            {
                chains.prepare (random.nextBool() ? 44100.0 : scenario.rate, analogOn);
                force = true;
            }

            const auto n = blockSizes[random.nextInt ((int) std::size (blockSizes))];
            const auto kind = random.nextInt (10);
            const auto left = makeInput (random, n, kind);
            const auto right = makeInput (random, n, kind);

            const auto mismatch = chains.process (left, right, force || random.nextFloat() < 0.02f);
            ASSERT_TRUE (mismatch.isEmpty()) << "block " << block << ": " << mismatch;
            force = false;
        }
    }
}

TEST (ChainEquivalence, SettledChainsMatchTheReferenceSampleForSample)
{
    // The long run meets the drift gains' rare cases: a target repeated from one sample to the
    // next, and sums the shortcut cannot decide.
    for (const auto& scenario : { Scenario { "analog on, settled", 11, 48000.0, true, 0.0f, false, false, false, 300 },
                                  Scenario { "analog off, settled", 12, 44100.0, false, 0.0f, false, false, false, 300 },
                                  Scenario { "analog on at 96 kHz", 13, 96000.0, true, 0.0f, false, false, false, 200 },
                                  Scenario { "analog on, long", 14, 48000.0, true, 0.0f, false, false, false, 2500 } })
        for (auto baseline : { false, true })
            runScenario (scenario, baseline);
}

TEST (ChainEquivalence, AutomatedChainsMatchTheReference)
{
    for (const auto& scenario : { Scenario { "bands automated, analog on", 21, 48000.0, true, 0.3f, true, false, false, 300 },
                                  Scenario { "bands automated, analog off", 25, 48000.0, false, 0.3f, true, false, false, 300 },
                                  Scenario { "switches and output automated, with in-between values", 26, 44100.0, false, 0.2f, false, false, true, 400 },
                                  Scenario { "analog switched", 27, 44100.0, false, 0.2f, false, true, false, 400 },
                                  Scenario { "everything automated", 22, 44100.0, false, 0.2f, true, true, true, 400 },
                                  Scenario { "everything automated at 22 kHz", 23, 22050.0, true, 0.1f, true, true, true, 300 },
                                  Scenario { "rare changes at 192 kHz", 24, 192000.0, true, 0.05f, true, true, true, 200 },
                                  Scenario { "everything automated at 8 kHz", 28, 8000.0, true, 0.2f, true, true, true, 300 },
                                  Scenario { "80 Hz: parameter ramps of no length", 29, 80.0, true, 0.2f, true, true, true, 100 } })
        for (auto baseline : { false, true })
            runScenario (scenario, baseline);
}
