/*
 * Checks that the leveler's biquad coefficients match an independent long-double evaluation of the
 * cookbook low-pass and high-pass formulas, and that the side chain's level follows the response
 * of the resulting filter cascade. The helpers read the engine's per-slot arrays, where slot =
 * channel * 4 + stage gives eight slots for two channels of four sections each. The first test
 * writes one slot on a fresh engine and checks that no other slot is touched. The second changes
 * coefficients mid-stream and checks that filter history survives and that out-of-range stages and
 * channels write nothing. The third feeds settled tones and compares the ring's RMS with the
 * cascade magnitude.
 */
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace casmira::test
{

namespace
{
    struct Coefficients
    {
        // Coefficients already divided by a0, so each section's denominator is 1 + a1 z^-1 + a2
        // z^-2, the form cascadeMagnitude uses.
        long double b0, b1, b2, a1, a2;
    };

    /** Textbook form of the cookbook sections, normalised by a0 after the fact. */
    Coefficients cookbook (bool lowPass, long double frequencyHz, long double q, long double sampleRate)
    {
        const long double pi = 3.141592653589793238462643383279502884L;
        // Normalised angular frequency in radians per sample; 9000 Hz at 48000 Hz gives 2π ·
        // 0.1875 ≈ 1.178.
        const long double w = 2.0L * pi * frequencyHz / sampleRate;
        const long double alpha = std::sin (w) / (2.0L * q);
        const long double c = std::cos (w);
        const long double a0 = 1.0L + alpha;

        // Low-pass numerator is (1−c)/2, 1−c, (1−c)/2 and high-pass is (1+c)/2, −(1+c), (1+c)/2,
        // so b2 always equals b0 and the return reuses b0.
        const long double b0 = lowPass ? (1.0L - c) / 2.0L : (1.0L + c) / 2.0L;
        const long double b1 = lowPass ? 1.0L - c : -(1.0L + c);

        // a1 = −2c/a0 and a2 = (1−alpha)/a0 keep the engine's sign convention of adding a1·z^-1 in
        // the denominator.
        return { b0 / a0, b1 / a0, b0 / a0, -2.0L * c / a0, (1.0L - alpha) / a0 };
    }

    // Whole-vector snapshots let EXPECT_EQ compare all four history values of a slot in one step.
    std::vector<double> statesOf (const LevelerEngine& engine, int slot)
    {
        return { engine.x1[slot], engine.x2[slot], engine.y1[slot], engine.y2[slot] };
    }

    std::vector<double> coefficientsOf (const LevelerEngine& engine, int slot)
    {
        return { engine.b0[slot], engine.b1[slot], engine.b2[slot], engine.a1[slot], engine.a2[slot] };
    }

    // Relative rather than absolute error, so the 1e-13 bound scales with each coefficient's size.
    long double relativeError (double actual, long double expected)
    {
        return std::abs ((long double) actual - expected) / std::abs (expected);
    }

    /** Magnitude of channel 0's four-section cascade, from the engine's own coefficients. */
    long double cascadeMagnitude (const LevelerEngine& engine, long double frequencyHz, long double sampleRate)
    {
        const long double pi = 3.141592653589793238462643383279502884L;
        // z1 is e^(−jω), the unit-delay term evaluated on the unit circle, and z2 is its square.
        const std::complex<long double> z1 = std::polar (1.0L, -2.0L * pi * frequencyHz / sampleRate);
        const std::complex<long double> z2 = z1 * z1;
        std::complex<long double> h = 1.0L;

        // Slots 0 to 3 are channel 0's four sections; the cascade's response is the product of the
        // section responses.
        for (int slot = 0; slot < 4; ++slot)
            h *= ((long double) engine.b0[slot] + (long double) engine.b1[slot] * z1 + (long double) engine.b2[slot] * z2)
                 / (1.0L + (long double) engine.a1[slot] * z1 + (long double) engine.a2[slot] * z2);

        return std::abs (h);
    }
}

//==============================================================================
TEST (LevelerEngineFilters, CoefficientsMatchTheCookbookForTheProcessorSetUps)
{
    struct Case
    {
        bool lowPass;
        double frequencyHz;
    };
    // Low-pass cases go to stage 1 and high-pass cases to stage 2, matching the choice of stage
    // below.
    const Case cases[] = { { true, 9000.0 }, { true, 2000.0 }, { false, 200.0 }, { false, 500.0 } };

    for (double sampleRate : { 44100.0, 48000.0 })
    {
        for (const auto& c : cases)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                SCOPED_TRACE (::testing::Message() << (c.lowPass ? "LP " : "HP ") << c.frequencyHz
                                                   << " Hz at " << sampleRate << " Hz, channel " << channel);
                LevelerEngine engine;
                // A prepared engine starts with every coefficient at zero, which is what the
                // untouched-slot check at the end relies on.
                prepare (engine, 480);

                const int stage = c.lowPass ? 1 : 2;
                // For example, a high-pass on channel 1 uses stage 2 and lands in slot 6.
                const int slot = channel * 4 + stage;

                if (c.lowPass)
                    engine.setLowPass (c.frequencyHz, processorQ, sampleRate, stage, channel);
                else
                    engine.setHighPass (c.frequencyHz, processorQ, sampleRate, stage, channel);

                const auto expected = cookbook (c.lowPass, c.frequencyHz, processorQ, sampleRate);
                // 1e-13 allows for the engine's double rounding against the long-double reference.
                EXPECT_LT (relativeError (engine.b0[slot], expected.b0), 1e-13);
                EXPECT_LT (relativeError (engine.b1[slot], expected.b1), 1e-13);
                EXPECT_LT (relativeError (engine.b2[slot], expected.b2), 1e-13);
                EXPECT_LT (relativeError (engine.a1[slot], expected.a1), 1e-13);
                EXPECT_LT (relativeError (engine.a2[slot], expected.a2), 1e-13);
                // Exact equality: the engine must store the identical value in b0 and b2, not two
                // separately rounded results.
                EXPECT_EQ (engine.b0[slot], engine.b2[slot]);

                // Every other slot must still hold the b0 of zero left by prepare, which shows
                // that only the addressed slot was written.
                for (int other = 0; other < 8; ++other)
                    EXPECT_TRUE (other == slot || engine.b0[other] == 0.0) << "slot " << other << " was written";
            }
        }
    }
}

TEST (LevelerEngineFilters, SettingCoefficientsKeepsStatesAndIgnoresInvalidSlots)
{
    LevelerEngine engine;
    prepare (engine, 480);
    // A real side-chain set-up gives every slot coefficients; the 100 frames of unrelated sine and
    // cosine below then make the states non-zero.
    setUpSideChain (engine, 48000.0, false, true);

    for (int i = 0; i < 100; ++i)
        processStereo (engine, std::sin (i * 0.3), std::cos (i * 0.7), 48000.0);

    std::vector<double> statesBefore[8], coefficientsBefore[8];

    for (int slot = 0; slot < 8; ++slot)
    {
        statesBefore[slot] = statesOf (engine, slot);
        coefficientsBefore[slot] = coefficientsOf (engine, slot);
    }

    // Stage 3 on channel 1 is slot 7, the only valid call here; the other four use stage 4, stage
    // −1, channel 2 and channel −1, and must write nothing.
    engine.setHighPass (500.0, processorQ, 48000.0, 3, 1);
    engine.setLowPass (2000.0, processorQ, 48000.0, 4, 0);
    engine.setLowPass (2000.0, processorQ, 48000.0, -1, 0);
    engine.setHighPass (500.0, processorQ, 48000.0, 0, 2);
    engine.setHighPass (500.0, processorQ, 48000.0, 0, -1);

    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE (::testing::Message() << "slot " << slot);
        // States must match for every slot, slot 7 included: changing coefficients must not clear
        // or rescale the filter history.
        EXPECT_EQ (statesOf (engine, slot), statesBefore[slot]);
        // True only for slot 7, so the invalid calls changed no coefficients anywhere.
        EXPECT_EQ (coefficientsOf (engine, slot) != coefficientsBefore[slot], slot == 7);
    }
}

TEST (LevelerEngineFilters, SideChainFollowsTheCascadeResponse)
{
    // A 4800-sample window holds a whole number of periods of each test tone at 48 kHz,
    // so the ring's RMS is exactly amplitude * |H| / sqrt 2 once the filters have settled.
    constexpr double sampleRate = 48000.0;
    // 4800 samples are 0.1 s, which holds 5 periods at 50 Hz, 100 at 1000 Hz and 1500 at 15000 Hz.
    constexpr int32_t window = 4800;
    constexpr double amplitude = 0.25;

    struct Case
    {
        bool vocal;
        double frequencyHz;
    };
    // The 0 Hz case feeds a constant and expects the ring's RMS to settle to zero.
    const Case cases[] = { { false, 0.0 }, { false, 50.0 }, { false, 1000.0 }, { false, 15000.0 }, { true, 50.0 }, { true, 1000.0 }, { true, 15000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << (c.vocal ? "vocal " : "normal ") << c.frequencyHz << " Hz");
        LevelerEngine engine;
        prepare (engine, window);
        setUpSideChain (engine, sampleRate, c.vocal, true);

        // Phase advance per sample; 1000 Hz at 48 kHz gives 2π/48 ≈ 0.131 rad.
        const double phaseStep = 6.283185307179586 * c.frequencyHz / sampleRate;

        // 60000 frames (1.25 s) let the filters settle before the last 4800 side-chain values are
        // read from the ring.
        for (int i = 0; i < 60000; ++i)
        {
            // A constant stands in for 0 Hz because sin(0) would feed silence.
            const double x = c.frequencyHz == 0.0 ? amplitude : amplitude * std::sin (phaseStep * i);
            processStereo (engine, x, x, sampleRate, 1.0, c.vocal);
        }

        long double sumOfSquares = 0.0L;

        for (int i = 0; i < window; ++i)
        {
            sumOfSquares += (long double) engine.leftRing[i] * engine.leftRing[i];
            // Both channels get the same input, so the two rings must agree bit for bit.
            ASSERT_EQ (engine.rightRing[i], engine.leftRing[i]);
        }

        // Inverts RMS = amplitude · |H| / √2; with |H| = 1, sumOfSquares = 4800 · 0.0625 / 2 =
        // 150, giving √(300/4800) / 0.25 = 1.
        const long double measured = std::sqrt (2.0L * sumOfSquares / window) / amplitude;
        const long double expected = c.frequencyHz == 0.0 ? 0.0L : cascadeMagnitude (engine, c.frequencyHz, sampleRate);
        // An absolute bound of 1e-9 on the magnitude, compared against the engine's own
        // coefficients rather than the cookbook values.
        EXPECT_NEAR ((double) measured, (double) expected, 1e-9);
    }
}

} // namespace casmira::test
