// While a host bypasses the plug-in, both format wrappers run the framework's bypassed
// processing in place of processBlock (the processor has no bypass parameter of its own).
// The meter steps the editor draws must keep the last processed block's values.

#include "processor/CasmiraAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace casmira::test
{

namespace
{
    template<typename SampleType>
    juce::AudioBuffer<SampleType> loudBlock (int numSamples, double amplitude)
    {
        juce::AudioBuffer<SampleType> block (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            block.setSample (0, i, (SampleType) (amplitude * std::sin (0.031 * i)));
            block.setSample (1, i, (SampleType) (0.3 * amplitude * std::sin (0.017 * i)));
        }

        return block;
    }

    template<typename SampleType>
    void expectBypassKeepsMetersAndAudio()
    {
        CasmiraAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, 480);
        processor.prepareToPlay (48000.0, 480);
        juce::MidiBuffer midi;

        auto processed = loudBlock<SampleType> (4800, 0.9);
        processor.processBlock (processed, midi);
        const auto left = processor.meterLevelLeft.load(), right = processor.meterLevelRight.load();
        ASSERT_GT (left, 1.0);
        ASSERT_NE (left, right) << "two different steps, so a swap or a copy would show";

        ASSERT_EQ (processor.getBypassParameter(), nullptr) << "the wrappers take the bypassed route only without one";

        for (double amplitude : { 0.0, 0.001, 1.0 })
        {
            auto bypassed = loudBlock<SampleType> (480, amplitude);
            const auto original = loudBlock<SampleType> (480, amplitude);
            processor.processBlockBypassed (bypassed, midi);

            EXPECT_EQ (processor.meterLevelLeft.load(), left);
            EXPECT_EQ (processor.meterLevelRight.load(), right);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 480; ++i)
                    ASSERT_EQ (bypassed.getSample (c, i), original.getSample (c, i));
        }
    }
}

TEST (BypassedProcessing, KeepsTheMeterStepsOfTheLastProcessedBlock)
{
    expectBypassKeepsMetersAndAudio<double>();
    expectBypassKeepsMetersAndAudio<float>();
}

} // namespace casmira::test
