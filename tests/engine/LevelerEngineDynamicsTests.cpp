#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace casmira::test
{

namespace
{
    constexpr int compressor = 0;
    constexpr int limiter = 1;

    /** Feeds a constant frame long enough for both detectors to settle; returns the last output. */
    Frame settle (LevelerEngine& engine, double left, double right, double sampleRate, int frames,
                  double outputGain = 1.0, bool mono = false)
    {
        Frame out { -123.0, -123.0 };

        for (int i = 0; i < frames; ++i)
            engine.processSample (left, right, &out.left, &out.right, sampleRate, outputGain, false, mono);

        return out;
    }

    bool biquadStatesClean (const LevelerEngine& engine)
    {
        for (int slot = 0; slot < 8; ++slot)
            for (double v : { engine.x1[slot], engine.x2[slot], engine.y1[slot], engine.y2[slot] })
                if (! isNormalOrPositiveZero (v))
                    return false;

        return true;
    }

    void expectStatesClean (const LevelerEngine& engine)
    {
        for (int slot = 0; slot < 8; ++slot)
        {
            EXPECT_TRUE (isNormalOrPositiveZero (engine.x1[slot])) << "x1 of slot " << slot;
            EXPECT_TRUE (isNormalOrPositiveZero (engine.x2[slot])) << "x2 of slot " << slot;
            EXPECT_TRUE (isNormalOrPositiveZero (engine.y1[slot])) << "y1 of slot " << slot;
            EXPECT_TRUE (isNormalOrPositiveZero (engine.y2[slot])) << "y2 of slot " << slot;
        }

        for (int stage = 0; stage < 2; ++stage)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                EXPECT_TRUE (isNormalOrPositiveZero (engine.peakReduction[stage][channel]));
                EXPECT_TRUE (isNormalOrPositiveZero (engine.smoothedReduction[stage][channel]));
            }
        }

        EXPECT_TRUE (std::isfinite (engine.leftSum));
        EXPECT_TRUE (std::isfinite (engine.rightSum));
        EXPECT_GE (engine.presence, 0.0);
        EXPECT_LE (engine.presence, 1.0);
    }
}

//==============================================================================
TEST (LevelerEngineDynamics, StageCoefficientsAtCommonRates)
{
    struct Case
    {
        double sampleRate;
        double compressorAttack, compressorRelease, limiterAttack, limiterRelease;
    };

    const Case cases[] = { { 44100.0, 0.9629123443, 0.9999716557, 1.419229287e-10, 0.9999546496 },
                           { 48000.0, 0.9658736772, 0.9999739587, 8.957736718e-10, 0.9999583342 } };

    // Half a unit in the last of the ten quoted digits.
    constexpr double tolerance = 0.5e-10;
    constexpr double limiterAttackTolerance = 0.5e-19;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz");
        LevelerEngine engine;
        prepare (engine, 480);
        processStereo (engine, 0.5, 0.5, c.sampleRate);

        EXPECT_NEAR (engine.attackCoefficient[compressor], c.compressorAttack, tolerance);
        EXPECT_NEAR (engine.releaseCoefficient[compressor], c.compressorRelease, tolerance);
        EXPECT_NEAR (engine.attackCoefficient[limiter], c.limiterAttack, limiterAttackTolerance);
        EXPECT_NEAR (engine.releaseCoefficient[limiter], c.limiterRelease, tolerance);

        EXPECT_EQ (engine.cachedSampleRate[compressor], c.sampleRate);
        EXPECT_EQ (engine.cachedSampleRate[limiter], c.sampleRate);
        EXPECT_EQ (engine.cachedReleaseMs[compressor], 800.0);
        EXPECT_EQ (engine.cachedReleaseMs[limiter], 500.0);
    }
}

TEST (LevelerEngineDynamics, StageCoefficientsAreRecomputedOnlyWhenRateOrReleaseChange)
{
    LevelerEngine engine;
    prepare (engine, 480);
    processStereo (engine, 0.5, 0.5, 48000.0);

    const double limiterRelease = engine.releaseCoefficient[limiter];

    // Marker values show which coefficients a call rewrites.
    constexpr double marker = 0.5;
    engine.attackCoefficient[compressor] = engine.releaseCoefficient[compressor] = marker;
    engine.attackCoefficient[limiter] = engine.releaseCoefficient[limiter] = marker;

    for (int i = 0; i < 10; ++i)
        processStereo (engine, 0.5, 0.5, 48000.0);

    EXPECT_EQ (engine.attackCoefficient[compressor], marker);
    EXPECT_EQ (engine.releaseCoefficient[compressor], marker);
    EXPECT_EQ (engine.attackCoefficient[limiter], marker);
    EXPECT_EQ (engine.releaseCoefficient[limiter], marker);

    // A different cached release time stands for a changed release argument.
    engine.cachedReleaseMs[limiter] = 123.0;
    processStereo (engine, 0.5, 0.5, 48000.0);

    EXPECT_EQ (engine.releaseCoefficient[limiter], limiterRelease);
    EXPECT_EQ (engine.cachedReleaseMs[limiter], 500.0);
    EXPECT_EQ (engine.attackCoefficient[limiter], marker);
    EXPECT_EQ (engine.attackCoefficient[compressor], marker);
    EXPECT_EQ (engine.releaseCoefficient[compressor], marker);

    processStereo (engine, 0.5, 0.5, 44100.0);

    EXPECT_NEAR (engine.attackCoefficient[compressor], 0.9629123443, 0.5e-10);
    EXPECT_NEAR (engine.releaseCoefficient[compressor], 0.9999716557, 0.5e-10);
    EXPECT_NEAR (engine.attackCoefficient[limiter], 1.419229287e-10, 0.5e-19);
    EXPECT_NEAR (engine.releaseCoefficient[limiter], 0.9999546496, 0.5e-10);
}

//==============================================================================
TEST (LevelerEngineDynamics, ConstantInputSettlesJustBelowTheLimiterThreshold)
{
    // Side chain left silent (no set-up), so presence stays 0 and the stages see the input
    // as it is. +6.02 dB leaves the compressor at about +0.0602 dB and the limiter at about
    // -0.0093 dB; the output gain comes after that and may lift the result above 0 dB.
    constexpr double sampleRate = 48000.0;
    constexpr double outputGain = 1.4125375446227544;

    // The static curves worked out on their own: the compressor takes 6.0206 dB to a hundredth,
    // the limiter what is left above -0.01 dB to a hundredth again.
    const double inputDb = 6.020599913279624;
    const double compressedDb = 0.06020599913279624;
    const double limitedDb = (0.06020599913279624 + 0.01) / 100.0 - 0.01;

    for (bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono" : "stereo");
        LevelerEngine engine;
        prepare (engine, 480);

        const auto out = settle (engine, 2.0, -2.0, sampleRate, 10 * 48000, outputGain, mono);

        EXPECT_EQ (engine.presence, 0.0);
        EXPECT_NEAR (inputDb - engine.smoothedReduction[compressor][0], compressedDb, 1e-9);
        EXPECT_NEAR (gainToDecibels (out.left / outputGain), limitedDb, 1e-7);
        EXPECT_GT (out.left, 1.0);

        if (mono)
            EXPECT_EQ (out.right, -123.0);
        else
            EXPECT_EQ (out.right, -out.left);
    }
}

TEST (LevelerEngineDynamics, CompressionStartsHalfAKneeBelowThreshold)
{
    // Find the smallest input whose level reaches -0.005 dB (T - W/2 for the compressor).
    const auto levelOf = [] (double x) { return 20.0 * std::log10 (x); };
    double onset = decibelsToGain (-0.005);

    while (2.0 * levelOf (onset) < -0.01)
        onset = std::nextafter (onset, 1.0);

    while (! (2.0 * levelOf (std::nextafter (onset, 0.0)) < -0.01))
        onset = std::nextafter (onset, 0.0);

    const double below = std::nextafter (onset, 0.0);

    LevelerEngine engine;
    prepare (engine, 480);
    settle (engine, onset, onset, 48000.0, 20 * 48000, 1.0, true);

    // Target -0.00005 dB, so a reduction of -0.00495 dB: a gain a hair above 1.
    EXPECT_NEAR (engine.smoothedReduction[compressor][0], -0.00495, 1e-12);
    EXPECT_NEAR (engine.peakReduction[compressor][0], -0.00495, 1e-12);

    prepare (engine, 480);
    settle (engine, below, below, 48000.0, 1000, 1.0, true);

    EXPECT_EQ (engine.smoothedReduction[compressor][0], 0.0);
    EXPECT_EQ (engine.peakReduction[compressor][0], 0.0);
}

TEST (LevelerEngineDynamics, StereoLinkAppliesTheLouderChannelsReductionToBoth)
{
    const double loud = decibelsToGain (6.0);
    const double quiet = decibelsToGain (-20.0);

    // Expected total gain: compressor to 0.06 dB, limiter to -0.01 + 0.0007 dB.
    const double expectedGainDb = ((6.0 / 100.0 + 0.01) / 100.0 - 0.01) - 6.0;

    for (bool loudOnLeft : { true, false })
    {
        SCOPED_TRACE (loudOnLeft ? "loud left" : "loud right");
        LevelerEngine engine;
        prepare (engine, 480);

        const double left = loudOnLeft ? loud : quiet;
        const double right = loudOnLeft ? quiet : loud;
        const auto out = settle (engine, left, right, 48000.0, 10 * 48000);

        for (int stage : { compressor, limiter })
        {
            EXPECT_EQ (engine.smoothedReduction[stage][0], engine.smoothedReduction[stage][1]);
            EXPECT_EQ (engine.peakReduction[stage][0], engine.peakReduction[stage][1]);
        }

        EXPECT_NEAR (gainToDecibels (out.left / left), expectedGainDb, 1e-7);
        EXPECT_NEAR (gainToDecibels (out.right / right), expectedGainDb, 1e-7);
    }
}

//==============================================================================
TEST (LevelerEngineDynamics, MonoLeavesTheRightOutputAndClearsTheRightStates)
{
    constexpr double sampleRate = 48000.0;
    const auto signal = [] (int i) { return 0.9 * std::sin (0.05 * i); };

    LevelerEngine mono, stereo;
    prepare (mono, 480);
    prepare (stereo, 480);
    setUpSideChain (mono, sampleRate, false, true);
    setUpSideChain (stereo, sampleRate, false, true);

    // Same sample on both sides, as the processor passes it in mono: the left output
    // matches a stereo engine fed the same pair, and the right side chain keeps running.
    for (int i = 0; i < 4800; ++i)
    {
        const double x = signal (i);
        double monoLeft = 0.0, monoRight = -7.0;
        mono.processSample (x, x, &monoLeft, &monoRight, sampleRate, 1.0, false, true);
        const auto stereoOut = processStereo (stereo, x, x, sampleRate);

        ASSERT_EQ (monoRight, -7.0);
        ASSERT_EQ (monoLeft, stereoOut.left) << "frame " << i;
    }

    EXPECT_GT (mono.smoothedReduction[compressor][0], 1.0);

    for (int stage : { compressor, limiter })
    {
        EXPECT_EQ (mono.smoothedReduction[stage][1], 0.0);
        EXPECT_EQ (mono.peakReduction[stage][1], 0.0);
    }

    EXPECT_EQ (mono.rightSum, mono.leftSum);
    EXPECT_GT (mono.rightSum, 0.0);

    for (int stage = 0; stage < 4; ++stage)
        EXPECT_EQ (mono.y1[4 + stage], mono.y1[stage]);

    // A stereo history on the right is cleared by the first mono call.
    processStereo (mono, 0.1, 0.9, sampleRate);
    EXPECT_GT (mono.smoothedReduction[compressor][1], 0.0);

    double left = 0.0, right = -7.0;
    mono.processSample (0.1, 0.1, &left, &right, sampleRate, 1.0, false, true);

    EXPECT_EQ (right, -7.0);

    for (int stage : { compressor, limiter })
    {
        EXPECT_EQ (mono.smoothedReduction[stage][1], 0.0);
        EXPECT_EQ (mono.peakReduction[stage][1], 0.0);
    }
}

TEST (LevelerEngineDynamics, MonoWithoutRightSetUpMeasuresTheLeftOnly)
{
    LevelerEngine engine;
    prepare (engine, 480);
    setUpSideChain (engine, 48000.0, false, false);

    for (int i = 0; i < 4800; ++i)
    {
        const double x = 0.01 * std::sin (0.1 * i);
        double left = 0.0, right = 0.0;
        engine.processSample (x, x, &left, &right, 48000.0, 1.0, false, true);
    }

    EXPECT_EQ (engine.rightSum, 0.0);

    for (int i = 0; i < 480; ++i)
        EXPECT_EQ (engine.rightRing[i], 0.0);

    EXPECT_GT (engine.leftSum / 480, decibelsToGain (-45.0));
    EXPECT_EQ (engine.presence, 1.0);
}

//==============================================================================
TEST (LevelerEngineDynamics, NonFiniteAndSubnormalInputsGiveSilenceAndCleanStates)
{
    constexpr double sampleRate = 48000.0;
    const double badValues[] = { std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::denorm_min(),
                                 -std::numeric_limits<double>::denorm_min(),
                                 -0.0 };

    enum class Where
    {
        left,
        right,
        both,
        monoLeft
    };

    for (double bad : badValues)
    {
        for (auto where : { Where::left, Where::right, Where::both, Where::monoLeft })
        {
            SCOPED_TRACE (::testing::Message() << "value " << bad << ", case " << static_cast<int> (where));
            LevelerEngine engine;
            prepare (engine, 480);
            setUpSideChain (engine, sampleRate, false, true);

            const bool mono = where == Where::monoLeft;

            // A loud history, so every filter and detector state is in use.
            for (int i = 0; i < 4800; ++i)
            {
                const double x = 0.5 * std::sin (0.05 * i);
                double left = 0.0, right = 0.0;
                engine.processSample (x, mono ? x : -x, &left, &right, sampleRate, 1.0, false, mono);
            }

            const bool badLeft = where != Where::right;
            const bool badRight = where == Where::right || where == Where::both;
            const double inLeft = badLeft ? bad : 0.3;
            const double inRight = mono ? inLeft : (badRight ? bad : 0.3);

            double left = -1.0, right = -1.0;
            engine.processSample (inLeft, inRight, &left, &right, sampleRate, 1.0, false, mono);

            if (badLeft)
            {
                EXPECT_EQ (left, 0.0);
                EXPECT_FALSE (std::signbit (left));
            }
            else
            {
                EXPECT_GT (left, 0.0);
            }

            if (mono)
            {
                EXPECT_EQ (right, -1.0);
            }
            else if (badRight)
            {
                EXPECT_EQ (right, 0.0);
                EXPECT_FALSE (std::signbit (right));
            }
            else
            {
                EXPECT_GT (right, 0.0);
            }

            expectStatesClean (engine);

            engine.processSample (0.3, 0.3, &left, &right, sampleRate, 1.0, false, mono);
            EXPECT_GT (left, 0.0);
            EXPECT_TRUE (std::isfinite (left));
            expectStatesClean (engine);
        }
    }
}

TEST (LevelerEngineDynamics, SideChainStatesStayNormalWhileDecayingAndAtExtremes)
{
    constexpr double sampleRate = 48000.0;
    LevelerEngine engine;
    prepare (engine, 480);
    setUpSideChain (engine, sampleRate, false, true);

    for (int i = 0; i < 4800; ++i)
        processStereo (engine, 0.5 * std::sin (0.05 * i), 0.5 * std::cos (0.05 * i), sampleRate);

    // The filter tails pass through the subnormal range on their way to silence.
    for (int i = 0; i < 200000; ++i)
    {
        processStereo (engine, 0.0, 0.0, sampleRate);
        ASSERT_TRUE (biquadStatesClean (engine)) << "frame " << i;
    }

    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (engine.y1[slot], 0.0) << "slot " << slot;

    // Sums that overflow inside a section must not leave infinities behind.
    constexpr double huge = 1.7e308;

    for (int i = 0; i < 100; ++i)
    {
        const auto out = processStereo (engine, (i % 2 == 0) ? huge : -huge, huge, sampleRate);
        ASSERT_TRUE (biquadStatesClean (engine)) << "frame " << i;
        ASSERT_TRUE (std::isfinite (out.left));
        ASSERT_TRUE (std::isfinite (out.right));
    }
}

//==============================================================================
namespace
{
    /** One dynamics stage's settings, and a step that makes it act while the other stage stays idle. */
    struct StageStep
    {
        int stage;
        double thresholdDb, attackMs, releaseMs;
        double loud, quiet; // input before and after the step down; quiet is below both onsets
    };

    /**
        Drives the engine with `loud` from reset, then with `quiet`, and compares the stage's
        detector with the detector's closed-form response. With a gain reduction g that jumps
        from 0, the peak state holds g and the smoothed reduction rises as g (1 - a^n). After
        the step down to no reduction the peak state decays as G r^n from its last value G, and
        the smoothed reduction, starting from S, follows
            a^n S + (1 - a) G r (r^n - a^n) / (r - a).
    */
    void expectStepResponse (const StageStep& step, double sampleRate)
    {
        const double a = std::exp (-1000.0 / (sampleRate * step.attackMs));
        const double r = std::exp (-1000.0 / (sampleRate * step.releaseMs));

        const double level = gainToDecibels (step.loud);
        const double g = level - ((level - step.thresholdDb) / 100.0 + step.thresholdDb);
        ASSERT_GT (g, 0.0);

        const int riseFrames = (int) (0.05 * sampleRate);
        const int fallFrames = (int) (2.0 * step.releaseMs * 0.001 * sampleRate);

        LevelerEngine engine;
        prepare (engine, 480); // no side-chain set-up: presence stays 0, the stages see the input as it is

        // The worst relative deviation of either channel's states, and where it happened.
        double worst = 0.0;
        int worstFrame = -1;
        const auto compare = [&] (int frame, double expectedPeak, double expectedSmoothed) {
            for (int channel = 0; channel < 2; ++channel)
            {
                for (auto [actual, expected] : { std::pair { engine.peakReduction[step.stage][channel], expectedPeak },
                                                 std::pair { engine.smoothedReduction[step.stage][channel], expectedSmoothed } })
                {
                    const double deviation = std::abs (actual - expected) / g;

                    if (! (deviation <= worst))
                    {
                        worst = deviation;
                        worstFrame = frame;
                    }
                }
            }
        };

        for (int n = 1; n <= riseFrames; ++n)
        {
            const auto out = processStereo (engine, step.loud, -step.loud, sampleRate);
            const double smoothed = g * (1.0 - std::pow (a, n));
            compare (n, g, smoothed);

            if (step.stage == 1) // the compressor stays idle, so the output shows the limiter's gain
            {
                ASSERT_EQ (engine.smoothedReduction[0][0], 0.0) << "frame " << n;
                const double expectedOut = step.loud * decibelsToGain (-smoothed);
                ASSERT_NEAR (out.left, expectedOut, 1e-14) << "frame " << n;
                ASSERT_EQ (out.right, -out.left) << "frame " << n;
            }
        }

        EXPECT_LT (worst, 1e-12) << "rise, worst at frame " << worstFrame;

        worst = 0.0;
        const double peakAtStep = g;
        const double smoothedAtStep = g * (1.0 - std::pow (a, riseFrames));

        for (int n = 1; n <= fallFrames; ++n)
        {
            processStereo (engine, step.quiet, -step.quiet, sampleRate);
            const double peak = peakAtStep * std::pow (r, n);
            const double smoothed = std::pow (a, n) * smoothedAtStep
                                    + (1.0 - a) * peakAtStep * r * (std::pow (r, n) - std::pow (a, n)) / (r - a);
            compare (n, peak, smoothed);
        }

        EXPECT_LT (worst, 1e-12) << "fall, worst at frame " << worstFrame;
    }
}

TEST (LevelerEngineDynamics, CompressorReductionRisesAndFallsOnAStepWithItsTimeConstants)
{
    // +6 dB in, then -6 dB: well below the onset, so the reduction target drops to 0.
    const StageStep step { 0, 0.0, 0.6, 800.0, 2.0, 0.5 };

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (::testing::Message() << sampleRate << " Hz");
        expectStepResponse (step, sampleRate);
    }
}

TEST (LevelerEngineDynamics, LimiterReductionRisesAndFallsOnAStepWithItsTimeConstants)
{
    // -0.006 dB is below the compressor's onset (-0.005 dB), so the limiter alone acts on it.
    const StageStep step { 1, -0.01, 0.001, 500.0, decibelsToGain (-0.006), 0.5 };

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (::testing::Message() << sampleRate << " Hz");
        expectStepResponse (step, sampleRate);
    }
}

} // namespace casmira::test
