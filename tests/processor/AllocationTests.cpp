/*
 * Runs processBlock over every route a host can drive: double and float buffers, blocks of the
 * prepared size, blocks nearly ten times longer, single-sample blocks, stereo and mono layouts,
 * with the enable switch on and off, and requires a zero allocation count across each group of
 * five calls. A second test shows the counter does register ordinary allocations, so a zero
 * reading carries weight.
 */
#include "ProcessorFixture.h"
#include "AllocationCounter.h"

#include <gtest/gtest.h>

namespace casmira::test
{

namespace
{
    // Builds the test buffer before any counting starts, with the same speech-like signal copied
    // into every channel, so only allocations made by processBlock itself can show up.
    template<typename SampleType>
    juce::AudioBuffer<SampleType> speechBlock (int channels, int length)
    {
        juce::AudioBuffer<SampleType> block (channels, length);
        const auto signal = speechLike (48000.0, length, 0.2, 3);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                block.setSample (c, i, (SampleType) signal[(size_t) i]);

        return block;
    }
}

// The audio thread must never touch the heap: measure every route, including blocks longer than
// the host announced and mono, with processing on and off.
TEST (RealTime, ProcessBlockNeverAllocates)
{
    for (bool mono : { false, true })
    {
        PreparedProcessor processor (48000.0, 512, mono);
        const int channels = mono ? 1 : 2;

        auto doubles = speechBlock<double> (channels, 512);
        auto floats = speechBlock<float> (channels, 512);
        // 5000 samples against a prepared size of 512 drives the path for blocks longer than the
        // host announced.
        auto longDoubles = speechBlock<double> (channels, 5000);
        auto longFloats = speechBlock<float> (channels, 5000);
        // A one-sample block reaches the shortest possible block.
        auto oddFloats = speechBlock<float> (channels, 1);

        for (float enabled : { 1.0f, 0.0f })
        {
            processor->enableParameter->setValueNotifyingHost (enabled);

            // Constructed after every buffer exists, so only the five processBlock calls fall
            // inside its scope.
            ScopedAllocationCounter allocations;
            processor->processBlock (doubles, processor.midi);
            processor->processBlock (floats, processor.midi);
            processor->processBlock (longDoubles, processor.midi);
            processor->processBlock (longFloats, processor.midi);
            processor->processBlock (oddFloats, processor.midi);
            EXPECT_EQ (allocations.count(), 0u) << (mono ? "mono" : "stereo") << ", enabled " << enabled;
        }
    }
}

TEST (RealTime, TheCounterSeesAllocations)
{
    ScopedAllocationCounter allocations;
    auto* p = new std::vector<int> (10);
    delete p;
    // The vector object from new and its ten-int storage make two; the two frees that follow leave
    // the count at two, so only allocations are counted.
    EXPECT_EQ (allocations.count(), 2u);
}

} // namespace casmira::test
