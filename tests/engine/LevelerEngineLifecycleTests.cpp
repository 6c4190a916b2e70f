/*
 * Checks LevelerEngine's lifecycle: the defaults of a constructed engine, what reset clears, how
 * it sizes the two rings from windowLength, and that a windowLength below one behaves as a
 * one-sample window. expectAllStateZero is the shared check of every field that a reset must zero.
 * makeBusy drives real processing so those fields hold something to discard. windowLength must be
 * set before reset or prepare, because the ring size is read from it then.
 */
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace casmira::test
{

namespace
{
    // ringLength is the number of ring entries to inspect; callers pass 1 when windowLength is
    // zero or negative.
    void expectAllStateZero (const LevelerEngine& engine, int32_t ringLength)
    {
        for (int stage = 0; stage < 2; ++stage)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                EXPECT_EQ (engine.smoothedReduction[stage][channel], 0.0);
                EXPECT_EQ (engine.peakReduction[stage][channel], 0.0);
            }

            EXPECT_EQ (engine.cachedSampleRate[stage], 0.0);
            EXPECT_EQ (engine.cachedReleaseMs[stage], 0.0);
            EXPECT_EQ (engine.attackCoefficient[stage], 0.0);
            EXPECT_EQ (engine.releaseCoefficient[stage], 0.0);
        }

        EXPECT_EQ (engine.presence, 0.0);
        EXPECT_EQ (engine.ringPosition, 0);
        EXPECT_EQ (engine.leftEvicted, 0.0);
        EXPECT_EQ (engine.rightEvicted, 0.0);
        EXPECT_EQ (engine.leftSum, 0.0);
        EXPECT_EQ (engine.rightSum, 0.0);

        for (int slot = 0; slot < 8; ++slot)
        {
            const double values[] = { engine.b0[slot], engine.b1[slot], engine.b2[slot], engine.a1[slot], engine.a2[slot],
                                      engine.x1[slot], engine.x2[slot], engine.y1[slot], engine.y2[slot] };

            for (double v : values)
                EXPECT_EQ (v, 0.0) << "slot " << slot;
        }

        // ASSERT rather than EXPECT, so the loop below never indexes a null ring.
        ASSERT_NE (engine.leftRing, nullptr);
        ASSERT_NE (engine.rightRing, nullptr);

        for (int i = 0; i < ringLength; ++i)
        {
            ASSERT_EQ (engine.leftRing[i], 0.0) << "entry " << i;
            ASSERT_EQ (engine.rightRing[i], 0.0) << "entry " << i;
        }
    }

    /** Leaves every part of the engine's state non-zero. */
    void makeBusy (LevelerEngine& engine, double sampleRate)
    {
        // 2000 frames of unequal sine and cosine on the two channels fill the rings, sums, filter
        // states and reductions.
        setUpSideChain (engine, sampleRate, false, true);

        for (int i = 0; i < 2000; ++i)
            processStereo (engine, 0.8 * std::sin (0.05 * i), 0.7 * std::cos (0.07 * i), sampleRate);
    }
}

//==============================================================================
TEST (LevelerEngineLifecycle, ConstructedEngineHasDefaultWindowAndNoRings)
{
    LevelerEngine engine;
    // Rings are allocated only by reset or prepare, so a constructed engine has none.
    EXPECT_EQ (engine.windowLength, 400);
    EXPECT_EQ (engine.leftRing, nullptr);
    EXPECT_EQ (engine.rightRing, nullptr);
}

TEST (LevelerEngineLifecycle, ResetDiscardsAllStateAndResizesTheRings)
{
    LevelerEngine engine;
    prepare (engine, 480);
    expectAllStateZero (engine, 480);

    makeBusy (engine, 48000.0);
    // These guards make sure makeBusy left state behind; otherwise the reset checks below would
    // prove nothing.
    ASSERT_GT (engine.presence, 0.0);
    ASSERT_NE (engine.smoothedReduction[0][1], 0.0);

    // Twice in a row, then with a new length: each time the history starts empty.
    for (int32_t length : { 480, 480, 10 })
    {
        SCOPED_TRACE (::testing::Message() << "windowLength " << length);
        // Set before reset, which reads windowLength to size the rings.
        engine.windowLength = length;
        engine.reset();

        EXPECT_EQ (engine.windowLength, length);
        expectAllStateZero (engine, length);

        makeSideChainPassThrough (engine);
        // With a pass-through side chain the first sum is |−0.5| = 0.5, which shows that the sum
        // holds magnitudes and restarted from zero.
        processStereo (engine, -0.5, 0.25, 48000.0);
        EXPECT_EQ (engine.leftSum, 0.5);
        EXPECT_EQ (engine.rightSum, 0.25);

        // length + 5 frames in total, so the window wraps and the sum must hold exactly length
        // entries: 480 · 0.5 = 240, or 10 · 0.5 = 5.
        for (int i = 1; i < length + 5; ++i)
            processStereo (engine, -0.5, 0.25, 48000.0);

        EXPECT_NEAR (engine.leftSum, 0.5 * length, 1e-12);

        // Dirties the state again so the next iteration's reset has something to clear.
        makeBusy (engine, 48000.0);
    }
}

TEST (LevelerEngineLifecycle, WindowLengthBelowOneActsAsOne)
{
    for (int32_t length : { 0, -1, -400 })
    {
        SCOPED_TRACE (::testing::Message() << "windowLength " << length);
        LevelerEngine engine;
        prepare (engine, length);

        // The field keeps the stored value; only ring sizing and use treat it as 1.
        EXPECT_EQ (engine.windowLength, length);
        expectAllStateZero (engine, 1);

        makeSideChainPassThrough (engine);

        for (double x : { 0.5, -0.25, 0.125, 0.0, 0.75 })
        {
            const auto out = processStereo (engine, x, -x, 48000.0);

            // With a single entry the write position never moves.
            EXPECT_EQ (engine.ringPosition, 0);
            // The sum equals only the current sample's magnitude, so the previous one was fully
            // evicted; for x = 0 it is exactly 0.
            EXPECT_EQ (engine.leftSum, std::abs (x));
            EXPECT_EQ (engine.rightSum, std::abs (x));
            EXPECT_TRUE (std::isfinite (out.left));
            EXPECT_LE (std::abs (out.left), 1.0);
        }

        // The level is the last sample's magnitude: presence follows it either way.
        const double before = engine.presence;
        // 0.001 is below decibelsToGain(−45), the lower of the two thresholds in the side-chain
        // tests, while 0.5 is well above it.
        processStereo (engine, 0.001, 0.001, 48000.0);
        EXPECT_LT (engine.presence, before);

        processStereo (engine, 0.5, 0.5, 48000.0);
        EXPECT_GT (engine.presence, before);
    }
}

} // namespace casmira::test
