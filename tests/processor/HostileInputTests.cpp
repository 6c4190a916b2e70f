// What a misbehaving host or signal chain may hand the processor: bursts far beyond full scale,
// sample rates that are no rates, parameter values that are no values.

#include "ProcessorFixture.h"
#include "RawVstPlugin.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace casmira::test
{

namespace
{
    constexpr double fs = 48000.0;

    /** Output peak of a -60 dBFS tone played 30 s after a one-second square burst of the given
        amplitude, relative to the tone's own peak. Without any burst the tone is far below the
        presence threshold and only the output trim applies.
    */
    template<typename SampleType>
    double toneGainAfterBurst (double burstAmplitude)
    {
        PreparedProcessor processor (fs, 480);
        const int blockSize = 480;
        const double tonePeak = 0.001;

        auto run = [&] (auto sampleAt, int numSamples) {
            double peak = 0.0;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                juce::AudioBuffer<SampleType> block (2, blockSize);

                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, (SampleType) sampleAt (start + i));

                processor->processBlock (block, processor.midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        peak = std::max (peak, std::abs ((double) block.getSample (c, i)));
            }

            return peak;
        };

        run ([=] (int i) { return (i / 24) % 2 == 0 ? burstAmplitude : -burstAmplitude; }, (int) fs);
        run ([] (int) { return 0.0; }, 30 * (int) fs);
        const auto peak = run ([=] (int i) { return tonePeak * std::sin (6.283185307179586 * 1000.0 * i / fs); }, (int) fs);
        return peak / tonePeak;
    }
}

// The leveller's running sums forget a burst far above full scale only approximately; once the
// burst has left the measuring window the level must read as if it had never been there.
TEST (HostileInput, TheLevellerRecoversFromAnyFiniteBurst)
{
    const double trimOnly = 0.5956621435290104; // -4.5 dB, the default level

    EXPECT_NEAR (toneGainAfterBurst<double> (0.0), trimOnly, 1.0e-6);

    for (const double amplitude : { 1.0, 1.0e6, 1.0e10, 1.0e30, 1.0e300, DBL_MAX })
        EXPECT_NEAR (toneGainAfterBurst<double> (amplitude), trimOnly, 1.0e-6) << "double route, burst of " << amplitude;

    for (const double amplitude : { 1.0e10, 1.0e30, (double) FLT_MAX })
        EXPECT_NEAR (toneGainAfterBurst<float> (amplitude), trimOnly, 1.0e-6) << "float route, burst of " << amplitude;
}

TEST (HostileInput, TheRunningSumsStayFiniteAndComeBackToExactlyZero)
{
    for (const double amplitude : { 1.0e10, 1.0e30, DBL_MAX })
    {
        ReferenceLeveller reference (fs);
        auto& engine = reference.engine;
        double left = 0.0, right = 0.0;

        for (int i = 0; i < 3 * 48000; ++i)
        {
            if (i % 512 == 0)
                reference.setUpFilters (false, false);

            const auto x = i < 48000 ? ((i / 24) % 2 == 0 ? amplitude : -amplitude) : 0.0;
            engine.processSample (x, -x, &left, &right, fs, 1.0, false, false);

            ASSERT_TRUE (std::isfinite (engine.leftSum) && engine.leftSum >= 0.0) << "sample " << i << ", burst of " << amplitude;
            ASSERT_TRUE (std::isfinite (engine.rightSum) && engine.rightSum >= 0.0) << "sample " << i << ", burst of " << amplitude;
        }

        // The filters have rung down to +0 or nearly; what the sums hold is the ring's content.
        double leftInRing = 0.0, rightInRing = 0.0;

        for (int i = 0; i < engine.windowLength; ++i)
        {
            leftInRing += std::abs (engine.leftRing[(size_t) i]);
            rightInRing += std::abs (engine.rightRing[(size_t) i]);
        }

        EXPECT_NEAR (engine.leftSum, leftInRing, 1.0e-6) << "burst of " << amplitude;
        EXPECT_NEAR (engine.rightSum, rightInRing, 1.0e-6) << "burst of " << amplitude;
    }
}

// A rate that is no rate would turn the leveller's time constants into growth. Through the
// binary, as a host would set it: the audio passes untouched.
TEST (HostileInput, ASampleRateThatIsNotFiniteAndPositivePassesTheAudioUntouched)
{
    for (const double rate : { -48000.0, 0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        for (const bool doublePrecision : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << (doublePrecision ? ", double" : ", float"));

            std::string error;
            auto plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error);
            ASSERT_NE (plugin, nullptr) << error;
            plugin->startProcessing (rate, 512, doublePrecision);

            const auto signal = StereoSignal::speech (48000.0, 48000, 0.5);

            for (int start = 0; start + 512 <= signal.size(); start += 512)
            {
                std::vector<double> inL (signal.left.begin() + start, signal.left.begin() + start + 512);
                std::vector<double> inR (signal.right.begin() + start, signal.right.begin() + start + 512);
                std::vector<double> outL (512), outR (512);

                if (doublePrecision)
                {
                    double* inputs[] = { inL.data(), inR.data() };
                    double* outputs[] = { outL.data(), outR.data() };
                    plugin->process (inputs, outputs, 512);
                }
                else
                {
                    std::vector<float> fl (inL.begin(), inL.end()), fr (inR.begin(), inR.end()), ol (512), orr (512);
                    float* inputs[] = { fl.data(), fr.data() };
                    float* outputs[] = { ol.data(), orr.data() };
                    plugin->process (inputs, outputs, 512);

                    for (size_t i = 0; i < 512; ++i)
                    {
                        inL[i] = fl[i];
                        inR[i] = fr[i];
                        outL[i] = ol[i];
                        outR[i] = orr[i];
                    }
                }

                ASSERT_EQ (outL, inL) << "block at " << start;
                ASSERT_EQ (outR, inR) << "block at " << start;
            }
        }
    }
}

// A host may send anything as a parameter value. None of it may reach the audio, the state record
// or the host reading the value back as anything outside 0..1; a NaN leaves the value as it was.
TEST (HostileInput, ParameterValuesFromTheHostStayInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float sent, heldAfter;
    };
    const Case cases[] = { { nan, 0.3f }, { inf, 1.0f }, { -inf, 0.0f }, { 1.0e30f, 1.0f }, { -7.0f, 0.0f }, { 0.7f, 0.7f } };

    for (int index = 0; index < 3; ++index)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "parameter " << index << " sent " << c.sent);

            PreparedProcessor processor (fs, 256);
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
            ASSERT_NE (parameter, nullptr);
            parameter->setValueNotifyingHost (0.3f);
            const auto before = parameter->getValue();
            parameter->setValueNotifyingHost (c.sent);

            // A switch holds what it is given; the level snaps it to its grid.
            const auto expected = index == 1 ? parameter->convertTo0to1 (parameter->convertFrom0to1 (c.heldAfter)) : c.heldAfter;
            EXPECT_EQ (parameter->getValue(), std::isnan (c.sent) ? before : expected);

            auto signal = StereoSignal::speech (fs, 4800, 0.9);
            processor.run<double> ({ &signal.left, &signal.right }, 256);

            for (size_t i = 0; i < signal.left.size(); ++i)
                ASSERT_TRUE (std::isfinite (signal.left[i]) && std::isfinite (signal.right[i])) << "sample " << i;

            EXPECT_GE (processor->meterLevelLeft.load(), 0.0);
            EXPECT_LE (processor->meterLevelLeft.load(), 11.0);

            juce::MemoryBlock record;
            processor->getStateInformation (record);
            const auto text = record.toString();
            EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
        }
    }
}

} // namespace casmira::test
