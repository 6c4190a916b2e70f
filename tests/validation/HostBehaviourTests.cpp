// Things hosts do besides steady playback: blocks longer than they announced, starting playback
// again between two blocks, stopping and resuming, and bypassing the plug-in.

#include "ValidationChecks.h"
#include "AudioThreadAllocations.h"

#include <limits>
#include <thread>

namespace casmira::test
{
namespace
{
    constexpr double sampleRate = 48000.0;

    template<typename Function>
    void onAnAudioThread (Function&& function)
    {
        // Runs the function on a new thread and waits for it, so the work leaves the main thread
        // but nothing overlaps.
        std::thread audio (std::forward<Function> (function));
        audio.join();
    }

    // Copies the samples from index from to the end into a new buffer: with 48000 samples and from
    // 23040 it holds 24960.
    juce::AudioBuffer<double> tail (const juce::AudioBuffer<double>& buffer, int from)
    {
        juce::AudioBuffer<double> part (buffer.getNumChannels(), buffer.getNumSamples() - from);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            part.copyFrom (channel, 0, buffer, channel, from, part.getNumSamples());

        return part;
    }

    template<typename Function>
    void forEveryLayoutAndPrecision (Function&& function)
    {
        // Calls the function four times: stereo single, stereo double, mono single, then mono
        // double.
        for (auto channels : { Channels::stereo, Channels::mono })
            for (auto precision : { Precision::single, Precision::doublePrecision })
                function (channels, precision, describe (sampleRate, channels, precision));
    }
}

//==============================================================================
TEST (HostBehaviour, TheWatchSeesAllocationsInsideThePlugin)
{
    HostedPlugin plugin (Channels::stereo, Precision::single, sampleRate, 512);

    // Straight into the plug-in's dispatcher: nothing of the host's runs inside the scope.
    AudioThreadAllocations allocations;
    // The state record is written inside the plug-in, so a count above zero shows that the counter
    // sees the plug-in's allocations. Without it, a zero count in the other tests would prove
    // nothing.
    const auto recordSize = plugin.stateRecordSizeAskedDirectly();
    EXPECT_GT (allocations.count(), 0u) << "writing the state record allocates inside the plug-in";
    EXPECT_GT (recordSize, 0u);
}

TEST (HostBehaviour, BlocksLongerThanAnnouncedGiveTheSameAudio)
{
    forEveryLayoutAndPrecision ([] (Channels channels, Precision precision, const std::string& what) {
        const auto input = material (sampleRate, 48000, (int) channels, 3);
        // Block sizes reach 10000, while the plug-in below announced 64. The reference is prepared
        // for the largest, 10000.
        const Schedule longer { "longer than announced", { 65, 4096, 1, 10000, 513 } };

        HostedPlugin reference (channels, precision, sampleRate, longer.largest());
        const auto expected = render (reference, input, longer);

        // Its baseline is taken after the reference render, so only the calls that follow count.
        NoAllocationsWhileProcessing watch;
        HostedPlugin plugin (channels, precision, sampleRate, 64);
        const auto output = render (plugin, input, longer);

        expectSane (output, precision, what);
        expectIdentical (output, expected, what);
        watch.verify (what);
    });
}

TEST (HostBehaviour, StartingPlaybackAgainBetweenBlocksRestartsTheLeveller)
{
    forEveryLayoutAndPrecision ([] (Channels channels, Precision precision, const std::string& what) {
        const auto input = material (sampleRate, 48000, (int) channels, 5);
        const Schedule blocks { "256", { 256 } };
        // 90 blocks of 256 make 23040 samples, 0.48 s at 48 kHz.
        const int restartAt = 256 * 90;

        // The host restarts from its audio thread, the way the AAX wrapper does for a longer block.
        HostedPlugin plugin (channels, precision, sampleRate, 256);
        juce::AudioBuffer<double> output;
        NoAllocationsWhileProcessing watch;

        onAnAudioThread ([&] {
            // This first output is discarded. The render only leaves the leveller in a played
            // state before the restart.
            output = render (plugin, input, blocks);
            plugin.release();
            plugin.prepare (sampleRate, 2048);
            // After release and a new prepare, the tail must match a fresh instance rendering the
            // same tail, so the restart must clear everything the first render left.
            output = render (plugin, tail (input, restartAt), { "2048", { 2048 } });
        });

        HostedPlugin fresh (channels, precision, sampleRate, 2048);
        const auto expected = render (fresh, tail (input, restartAt), { "2048", { 2048 } });

        expectSane (output, precision, what);
        expectIdentical (output, expected, what);
        watch.verify (what);
    });
}

TEST (HostBehaviour, AnnouncingANewBlockSizeWhilePlayingChangesNothingAudible)
{
    // Without a stop the framework's VST2 host only passes on the new size and rate; the plug-in
    // keeps playing with what it was prepared for.
    forEveryLayoutAndPrecision ([] (Channels channels, Precision precision, const std::string& what) {
        const auto input = material (sampleRate, 48000, (int) channels, 9);
        juce::AudioBuffer<double> output;
        NoAllocationsWhileProcessing watch;

        HostedPlugin plugin (channels, precision, sampleRate, 128);
        HostedPlugin reference (channels, precision, sampleRate, 128);
        const auto expected = render (reference, input, { "128 then 4096", { 128, 4096 } });

        onAnAudioThread ([&] {
            juce::AudioBuffer<double> work;
            work.makeCopyOf (input);

            for (int start = 0, index = 0; start < work.getNumSamples(); ++index)
            {
                // Blocks alternate 128 and 4096, and the last is cut short: with 48000 samples,
                // eleven pairs use 46464, then a 128 block leaves a final 1408.
                const auto length = std::min (index % 2 == 0 ? 128 : 4096, work.getNumSamples() - start);

                // Before each 4096 block the host announces again, at 96 kHz for indices 1, 5, 9,
                // ... and at 48 kHz for 3, 7, 11, .... With no release in between, the output must
                // still match the reference.
                if (index % 2 == 1)
                    plugin.prepare (index % 4 == 1 ? 96000.0 : sampleRate, 4096);

                // The block refers to work's own memory, so processing it writes the output into
                // work in place.
                juce::AudioBuffer<double> block (work.getArrayOfWritePointers(), work.getNumChannels(), start, length);

                if (precision == Precision::doublePrecision)
                {
                    plugin.process (block);
                }
                else
                {
                    juce::AudioBuffer<float> floats;
                    floats.makeCopyOf (block);
                    plugin.process (floats);
                    // With avoidReallocating and an unchanged size, block keeps pointing into
                    // work, so the processed floats land there.
                    block.makeCopyOf (floats, true);
                }

                start += length;
            }

            output = std::move (work);
        });

        expectSane (output, precision, what);
        expectIdentical (output, expected, what);
        watch.verify (what);
    });
}

TEST (HostBehaviour, SuspendAndResumeStartTheLevellerAfresh)
{
    forEveryLayoutAndPrecision ([] (Channels channels, Precision precision, const std::string& what) {
        const auto input = material (sampleRate, 24000, (int) channels, 11);
        const Schedule blocks { "480", { 480 } };

        HostedPlugin fresh (channels, precision, sampleRate, 480);
        const auto expected = render (fresh, input, blocks);

        NoAllocationsWhileProcessing watch;
        HostedPlugin plugin (channels, precision, sampleRate, 480);

        // Each cycle must match the fresh rendering. On cycles 0, 3, 6 and 9 the plug-in is
        // prepared at 44.1 kHz, plays once and is prepared at 48 kHz again, so every cycle starts
        // from a 48 kHz preparation after having played.
        for (int cycle = 0; cycle < 10; ++cycle)
        {
            const auto output = render (plugin, input, blocks);
            expectIdentical (output, expected, what + ", cycle " + std::to_string (cycle));

            plugin.release();
            plugin.prepare (cycle % 3 == 0 ? 44100.0 : sampleRate, 480);

            if (cycle % 3 == 0)
            {
                render (plugin, input, blocks);
                plugin.release();
                plugin.prepare (sampleRate, 480);
            }
        }

        watch.verify (what);
    });
}

TEST (HostBehaviour, BypassPassesTheAudioUntouched)
{
    forEveryLayoutAndPrecision ([] (Channels channels, Precision precision, const std::string& what) {
        const auto input = material (sampleRate, 12000, (int) channels, 13);
        HostedPlugin plugin (channels, precision, sampleRate, 500);
        // A failed ASSERT returns only from this lambda, so the other layouts and precisions still
        // run.
        ASSERT_NE (plugin->getBypassParameter(), nullptr) << what << ": the host offers no bypass";

        NoAllocationsWhileProcessing watch;
        // A normal render first leaves the leveller in a played state and makes the process calls
        // that the watch requires.
        render (plugin, input, { "500", { 500 } });

        for (int start = 0; start < input.getNumSamples(); start += 500)
        {
            // 12000 samples make exactly 24 blocks of 500, so no block is short.
            juce::AudioBuffer<double> block (input.getNumChannels(), 500);

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, input, channel, start, 500);

            juce::AudioBuffer<double> passed;

            if (precision == Precision::doublePrecision)
            {
                passed.makeCopyOf (block);
                plugin.processBypassed (passed);
            }
            else
            {
                juce::AudioBuffer<float> floats;
                floats.makeCopyOf (block);
                plugin.processBypassed (floats);
                passed.makeCopyOf (floats);

                // In single precision the expected block is narrowed to float and back, so it
                // holds only what a float buffer can carry.
                juce::AudioBuffer<float> narrowed;
                narrowed.makeCopyOf (block);
                block.makeCopyOf (narrowed);
            }

            expectIdentical (passed, block, what + ", block at " + std::to_string (start));
        }

        watch.verify (what);
    });
}
}

namespace casmira::test
{
TEST (HostBehaviour, NormalInputNeverComesOutSubnormal)
{
    // The quietest normal numbers, as the end of a fade or a reverb tail brings them: scaled by
    // the output trim, they must not come out as subnormal numbers (slow on many processors).
    for (auto precision : { Precision::single, Precision::doublePrecision })
    {
        // The smallest normal number of the precision in use: FLT_MIN or DBL_MIN.
        const auto smallest = precision == Precision::single ? (double) std::numeric_limits<float>::min()
                                                             : std::numeric_limits<double>::min();
        juce::AudioBuffer<double> input (2, 4800);

        // Signs alternate, and magnitudes run from 1.0 to 4.9 times the smallest normal, repeating
        // every 40 samples.
        for (int i = 0; i < input.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                input.setSample (channel, i, (i % 2 == 0 ? 1.0 : -1.0) * smallest * (1.0 + (double) (i % 40) / 10.0));

        // A new instance is made for each setting of parameter 1: 0, 0.5 and 1.
        for (float level : { 0.0f, 0.5f, 1.0f })
        {
            HostedPlugin plugin (Channels::stereo, precision, sampleRate, 480);
            plugin->getParameters()[1]->setValue (level);
            expectSane (render (plugin, input, { "480", { 480 } }), precision,
                        describe (sampleRate, Channels::stereo, precision) + ", level " + std::to_string (level));
        }
    }
}
}
