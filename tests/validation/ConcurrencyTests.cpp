// Hosts change parameters, toggle bypass and save or restore the state on other threads while
// the audio thread runs. None of it may disturb the audio: no non-finite, subnormal or runaway
// sample, and no allocation inside the plug-in's process calls.

#include "ValidationChecks.h"

#include <thread>

namespace casmira::test
{
namespace
{
    constexpr double sampleRate = 48000.0;

    /** Plays the material over and over on an audio thread for as long as `meddle` runs on this
        one, and at least twice.
    */
    template<typename Meddle>
    OutputCheck playWhile (HostedPlugin& plugin, const juce::AudioBuffer<double>& input, Meddle&& meddle)
    {
        // The audio thread keeps rendering while meddling is set and until passes reaches two, so
        // at least two whole renders run even if the meddling ends before the first one has
        // finished.
        std::atomic<bool> meddling { true };
        std::atomic<int> passes { 0 };
        OutputCheck check;
        // Uneven sizes such as 17 and 333 keep moving the block boundaries against the changes
        // made on the other thread.
        const Schedule blocks { "varying", { 256, 17, 1024, 64, 333 } };

        // Only this thread writes check until the join below, after which the caller reads it.
        std::thread audio ([&] {
            while (meddling || passes < 2)
            {
                check.inspect (render (plugin, input, blocks), plugin.precision);
                ++passes;
            }
        });

        // Meddling starts only once a first whole render has finished, so the plug-in has already
        // processed audio when the changes begin.
        while (passes == 0)
            std::this_thread::yield();

        meddle();
        meddling = false;
        audio.join();
        return check;
    }
}

TEST (Concurrency, ParametersAndBypassChangingOnAnotherThread)
{
    for (auto channels : { Channels::stereo, Channels::mono })
    {
        for (auto precision : { Precision::single, Precision::doublePrecision })
        {
            const auto what = describe (sampleRate, channels, precision);
            const auto input = material (sampleRate, 48000, (int) channels, 21);

            NoAllocationsWhileProcessing watch;
            HostedPlugin plugin (channels, precision, sampleRate, 1024);
            auto parameters = plugin->getParameters();
            auto* bypass = plugin->getBypassParameter();
            ASSERT_EQ (parameters.size(), 3) << what;

            const auto check = playWhile (plugin, input, [&] {
                Random random (99);

                // random.below (20) picks the kind of change: 0 toggles bypass (1 in 20), 1 to 3
                // push a parameter to 0 or 1 (3 in 20), and the rest set a random value (16 in
                // 20). With no bypass parameter, 0 falls into the 0-or-1 case.
                for (int change = 0; change < 20000; ++change)
                {
                    const auto choice = random.below (20);

                    if (choice == 0 && bypass != nullptr)
                        bypass->setValue (random.below (2) == 0 ? 1.0f : 0.0f);
                    else if (choice < 4)
                        parameters[random.below (3)]->setValue (random.below (2) == 0 ? 0.0f : 1.0f);
                    else
                        parameters[random.below (3)]->setValue (random.unit());

                    // Changes 0, 64, ..., 19968 yield, 313 times in all, so the audio thread can
                    // run between bursts.
                    if (change % 64 == 0)
                        std::this_thread::yield();
                }

                // Bypass ends off, so the last passes process audio.
                if (bypass != nullptr)
                    bypass->setValue (0.0f);
            });

            EXPECT_TRUE (check.passed()) << what << ": " << check.report();
            watch.verify (what);
        }
    }
}

TEST (Concurrency, StateSavedAndRestoredWhileAudioRuns)
{
    for (auto precision : { Precision::single, Precision::doublePrecision })
    {
        const auto what = describe (sampleRate, Channels::stereo, precision);
        const auto input = material (sampleRate, 48000, 2, 23);

        // Two records to swap between: made by instances that hold other values.
        std::vector<juce::MemoryBlock> records (2);

        // Record 0 holds parameter values 0, 0.2 and 1, and record 1 holds 1, 0.7 and 0. Each is
        // taken from an instance that was never prepared.
        for (size_t i = 0; i < records.size(); ++i)
        {
            auto source = loadUnprepared();
            source->getParameters()[0]->setValue ((float) i);
            source->getParameters()[1]->setValue (0.2f + 0.5f * (float) i);
            source->getParameters()[2]->setValue (1.0f - (float) i);
            juce::VSTPluginFormat::getChunkData (source.get(), records[i], false);
        }

        NoAllocationsWhileProcessing watch;
        HostedPlugin plugin (Channels::stereo, precision, sampleRate, 1024);
        size_t lastRestored = 0;

        const auto check = playWhile (plugin, input, [&] {
            for (int restores = 0; restores < 300; ++restores)
            {
                // Restores alternate between the two records. The last one, restore 299, uses
                // record 1, which the check at the end expects.
                lastRestored = (size_t) (restores % 2);
                const auto& record = records[lastRestored];

                // Every third restore first saves through getStateInformation, then restores as a
                // preset on even counts (0, 6, 12, ...) or as a bank on odd ones. The rest save a
                // preset chunk and restore a bank.
                if (restores % 3 == 0)
                {
                    juce::MemoryBlock project;
                    plugin->getStateInformation (project);
                    juce::VSTPluginFormat::setChunkData (&plugin.instance(), record.getData(), (int) record.getSize(), restores % 2 == 0);
                }
                else
                {
                    juce::MemoryBlock saved;
                    juce::VSTPluginFormat::getChunkData (&plugin.instance(), saved, true);
                    juce::VSTPluginFormat::setChunkData (&plugin.instance(), record.getData(), (int) record.getSize(), false);
                }
            }
        });

        EXPECT_TRUE (check.passed()) << what << ": " << check.report();
        watch.verify (what);

        juce::MemoryBlock finalRecord;
        juce::VSTPluginFormat::getChunkData (&plugin.instance(), finalRecord, false);
        // Compares the bank chunk read after playback with records[lastRestored], which the
        // meddling thread set and this thread reads only after the join.
        EXPECT_EQ (finalRecord, records[lastRestored]) << what << ": the last restore holds";
    }
}
}
