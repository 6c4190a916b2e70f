// Hosts scan plug-ins by creating and dropping instances, keep many alive in a project, and
// destroy them in any order, some without ever having played.

#include "ValidationChecks.h"

#include <algorithm>
#include <random>

namespace casmira::test
{
TEST (InstanceLifecycle, ManyInstancesSomeNeverPrepared)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> unprepared;
    std::vector<std::unique_ptr<HostedPlugin>> playing;

    NoAllocationsWhileProcessing watch;

    for (int i = 0; i < 36; ++i)
    {
        if (i % 3 == 0)
        {
            unprepared.push_back (loadUnprepared());
            continue;
        }

        const auto channels = i % 2 == 0 ? Channels::mono : Channels::stereo;
        const auto precision = i % 4 < 2 ? Precision::single : Precision::doublePrecision;
        const auto sampleRate = rates[i % 3];

        playing.push_back (std::make_unique<HostedPlugin> (channels, precision, sampleRate, 256));
        const auto input = material (sampleRate, 4096, (int) channels, (std::uint32_t) i);
        expectSane (render (*playing.back(), input, { "256", { 256 } }), precision, describe (sampleRate, channels, precision));
    }

    // All still alive: each keeps playing on its own.
    for (auto& plugin : playing)
        expectSane (render (*plugin, material (48000.0, 2048, plugin->numChannels, 1), { "100", { 100 } }), plugin->precision, "second pass");

    watch.verify ("many instances");

    std::mt19937 random (5);
    std::shuffle (playing.begin(), playing.end(), random);
    std::shuffle (unprepared.begin(), unprepared.end(), random);

    while (! playing.empty() || ! unprepared.empty())
    {
        if (! playing.empty() && (unprepared.empty() || random() % 2 == 0))
            playing.pop_back();
        else
            unprepared.pop_back();
    }
}

TEST (InstanceLifecycle, CreatedAndDroppedRightAway)
{
    for (int i = 0; i < 40; ++i)
    {
        auto plugin = loadUnprepared();
        EXPECT_EQ (plugin->getName(), "Casmira");
        EXPECT_EQ (plugin->getParameters().size(), 3);

        if (i % 4 == 0)
            plugin->releaseResources(); // a stop without a start, as some hosts send
    }
}
}
