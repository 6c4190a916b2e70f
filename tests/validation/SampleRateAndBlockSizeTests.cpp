// Every sample rate a host may run at, with every block size it may use, in mono and stereo,
// in both precisions. The leveller works sample by sample, so the audio must not depend on how
// the host cuts it into blocks: each schedule must give the same samples, bit for bit.

#include "ValidationChecks.h"

namespace casmira::test
{
namespace
{
    const std::vector<Schedule>& schedules()
    {
        static const std::vector<Schedule> all {
            { "512", { 512 } },
            { "1", { 1 } },
            { "32", { 32 } },
            { "64", { 64 } },
            { "1024", { 1024 } },
            { "4096", { 4096 } },
            { "varying", { 1, 37, 512, 3, 1024, 64, 4096, 2, 999, 7, 128, 4095 } },
        };
        return all;
    }

    class EverySampleRate : public ::testing::TestWithParam<double>
    {};
}

TEST_P (EverySampleRate, EveryBlockScheduleGivesTheSameSaneAudioWithoutAllocating)
{
    const auto sampleRate = GetParam();

    for (auto channels : { Channels::stereo, Channels::mono })
    {
        for (auto precision : { Precision::single, Precision::doublePrecision })
        {
            const auto what = describe (sampleRate, channels, precision);
            const auto input = material (sampleRate, (int) (sampleRate * 0.6), (int) channels, 17);

            NoAllocationsWhileProcessing watch;
            HostedPlugin plugin (channels, precision, sampleRate, schedules().front().largest());
            const auto reference = render (plugin, input, schedules().front());
            expectSane (reference, precision, what);

            for (size_t i = 1; i < schedules().size(); ++i)
            {
                const auto& schedule = schedules()[i];
                plugin.release();
                plugin.prepare (sampleRate, schedule.largest());

                const auto output = render (plugin, input, schedule);
                expectIdentical (output, reference, what + ", blocks of " + schedule.name);
            }

            watch.verify (what);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Validation, EverySampleRate, ::testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param) + "Hz"; });
}
