#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace casmira::test
{

//==============================================================================
TEST (LevelerEngineSideChain, MovingAverageCoversExactlyTheLastWindow)
{
    // With a pass-through side chain the rings see the raw input, so the sums can be
    // checked against the mean absolute value of the last windowLength frames.
    struct Case
    {
        int32_t windowLength;
        double sampleRate;
    };
    const Case cases[] = { { 441, 44100.0 }, { 480, 48000.0 }, { 1, 48000.0 }, { 7, 48000.0 } };

    constexpr double a = 0.25;   // first signal: +-a, alternating sign
    constexpr double b = 0.0625; // second signal on the left, to check what leaves the window
    constexpr double c = 0.125;  // right channel, constant

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (::testing::Message() << "windowLength " << tc.windowLength);
        const int32_t n = tc.windowLength;

        LevelerEngine engine;
        prepare (engine, n);
        makeSideChainPassThrough (engine);

        processStereo (engine, -a, c, tc.sampleRate);
        EXPECT_EQ (engine.leftSum / n, a / n) << "first average after reset";
        EXPECT_EQ (engine.rightSum / n, c / n);
        EXPECT_EQ (engine.ringPosition, n > 1 ? 1 : 0);

        for (int frame = 2; frame <= 3 * n; ++frame)
        {
            processStereo (engine, (frame % 2 == 0) ? a : -a, c, tc.sampleRate);
            const int filled = std::min (frame, n);
            ASSERT_NEAR (engine.leftSum / n, a * filled / n, 1e-15) << "frame " << frame;
            ASSERT_NEAR (engine.rightSum / n, c * filled / n, 1e-15) << "frame " << frame;
        }

        EXPECT_NEAR (engine.leftSum / n, a, 1e-15);
        EXPECT_EQ (std::abs (engine.leftEvicted), a);

        // Now b slides into the left window one frame at a time, replacing a.
        for (int k = 1; k <= n; ++k)
        {
            processStereo (engine, b, c, tc.sampleRate);
            ASSERT_NEAR (engine.leftSum, (n - k) * a + k * b, 1e-13) << "frame " << k << " of b";
            ASSERT_EQ (std::abs (engine.leftEvicted), a);
        }

        processStereo (engine, b, c, tc.sampleRate);
        EXPECT_EQ (engine.leftEvicted, b);
        EXPECT_NEAR (engine.rightSum / n, c, 1e-15);
    }
}

//==============================================================================
TEST (LevelerEngineSideChain, PresenceRiseAndFallFrameCounts)
{
    // A one-sample window with a pass-through side chain puts the level exactly at the
    // input's magnitude from the first frame on.
    struct Case
    {
        double sampleRate;
        bool vocal;
        int framesUp;
        int framesDown;
    };
    const Case cases[] = { { 48000.0, false, 481, 16801 },
                           { 48000.0, true, 385, 24000 },
                           { 44100.0, false, 441, 15436 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << (c.vocal ? " vocal" : " normal"));
        LevelerEngine engine;
        prepare (engine, 1);
        makeSideChainPassThrough (engine);

        int frames = 0;
        double previous = engine.presence;

        while (engine.presence < 1.0 && frames < 100000)
        {
            processStereo (engine, 0.5, 0.5, c.sampleRate, 1.0, c.vocal);
            ASSERT_GT (engine.presence, previous);
            previous = engine.presence;
            ++frames;
        }

        EXPECT_EQ (frames, c.framesUp);
        EXPECT_EQ (engine.presence, 1.0);

        frames = 0;

        while (engine.presence > 0.0 && frames < 100000)
        {
            processStereo (engine, 0.0, 0.0, c.sampleRate, 1.0, c.vocal);
            ASSERT_LT (engine.presence, previous);
            previous = engine.presence;
            ++frames;
        }

        EXPECT_EQ (frames, c.framesDown);
        EXPECT_EQ (engine.presence, 0.0);
        EXPECT_FALSE (std::signbit (engine.presence));
    }
}

TEST (LevelerEngineSideChain, LevelExactlyAtThresholdRaisesPresence)
{
    for (bool vocal : { false, true })
    {
        SCOPED_TRACE (vocal ? "vocal" : "normal");
        const double threshold = decibelsToGain (vocal ? -55.0 : -45.0);

        for (bool onRight : { false, true })
        {
            LevelerEngine engine;
            prepare (engine, 1);
            makeSideChainPassThrough (engine);

            // The louder channel decides, so the other one stays silent.
            const auto feed = [&] (double x) {
                processStereo (engine, onRight ? 0.0 : x, onRight ? x : 0.0, 48000.0, 1.0, vocal);
            };

            feed (threshold);
            const double raised = engine.presence;
            EXPECT_GT (raised, 0.0);

            feed (-threshold);
            const double raisedTwice = engine.presence;
            EXPECT_GT (raisedTwice, raised);

            feed (std::nextafter (threshold, 0.0));
            EXPECT_LT (engine.presence, raisedTwice);
        }
    }
}

//==============================================================================
TEST (LevelerEngineSideChain, BoostDependsOnBandLimitedLevelAndMode)
{
    // Real side-chain set-up, 1 kHz tone: quiet enough that neither dynamics stage acts,
    // so once presence has settled the output is the input times the boost.
    constexpr double sampleRate = 48000.0;
    const double fullBoostNormal = 11.0;            // 1 + 10^(20/20)
    const double fullBoostVocal = 4.16227766016838; // 1 + 10^(10/20)

    struct Case
    {
        double levelDb;
        bool vocal;
        double expectedGain;
    };
    const Case cases[] = {
        { -30.0, false, fullBoostNormal },
        { -30.0, true, fullBoostVocal },
        { -45.0, false, 1.0 },           // side-chain average below -45 dB
        { -45.0, true, fullBoostVocal }, // ... but above -55 dB
        { -70.0, false, 1.0 },
        { -70.0, true, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.levelDb << " dB" << (c.vocal ? " vocal" : " normal"));
        LevelerEngine engine;
        prepare (engine, 480);
        setUpSideChain (engine, sampleRate, c.vocal, true);

        const double amplitude = decibelsToGain (c.levelDb);
        Frame out;
        double input = 0.0;

        for (int i = 0; i < 24000; ++i)
        {
            input = amplitude * std::sin (6.283185307179586 * 1000.0 * i / sampleRate);
            out = processStereo (engine, input, input, sampleRate, 1.0, c.vocal);
        }

        EXPECT_EQ (engine.presence, c.expectedGain == 1.0 ? 0.0 : 1.0);
        EXPECT_NEAR (out.left / input, c.expectedGain, 1e-12 * c.expectedGain);
        EXPECT_EQ (out.right, out.left);
    }
}

TEST (LevelerEngineSideChain, OutputGainScalesAnUntouchedSignal)
{
    LevelerEngine engine;
    prepare (engine, 480);

    // No side-chain set-up: the side chain is silent, presence stays 0 and the boost is 1.
    for (double gain : { 0.251188643150958, 0.5956621435290104, 1.4125375446227544 })
    {
        const auto out = processStereo (engine, 0.1, -0.2, 48000.0, gain);
        EXPECT_EQ (out.left, 0.1 * gain);
        EXPECT_EQ (out.right, -0.2 * gain);
    }

    EXPECT_EQ (engine.presence, 0.0);
}

} // namespace casmira::test
