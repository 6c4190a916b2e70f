/*
    Our own fixture plug-in, built through JUCE's VST2 wrapper with our
    headers and hosted through JUCE's VST2 host with the same headers.
    It is the only plug-in here with double precision processing.
*/

#include <OfflineRenderer.h>

#include "HostTestSignals.h"

#include <gtest/gtest.h>

namespace casmira::test
{

using namespace casmira::host;
using casmira::test::makeSine;

namespace
{
    // Path of the fixture plug-in binary, fixed at build time by CASMIRA_FIXTURE_VST; each test
    // loads or renders it afresh.
    const juce::File fixtureFile { CASMIRA_FIXTURE_VST };

    /** A stereo signal whose samples mostly have no exact float representation. */
    juce::AudioBuffer<double> makeFineGrainedSignal (int numChannels, int numSamples)
    {
        // At 48 kHz, 997 Hz is not a divisor of the sample rate, so the sine's values spread over
        // many distinct doubles rather than repeating a short cycle.
        auto buffer = makeSine (numChannels, numSamples, 48000.0, 997.0, 0.5);

        // The 1.0e-12 * (i % 7) term is far below float spacing near 0.5, about 6e-8, so it
        // survives only in double; for example, i = 3 adds 3e-12. The 0.01 * ch offset makes every
        // channel different, so a swapped channel would change the result.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, buffer.getSample (ch, i) + 1.0e-12 * (i % 7) + 0.01 * ch);

        return buffer;
    }

    TEST (FixturePlugin, IdentityCrossesWrapperAndHost)
    {
        const auto plugin = loadVst2Plugin (fixtureFile);
        const auto desc = plugin->getPluginDescription();

        EXPECT_EQ (desc.descriptiveName, "CasmiraHostFixture");
        EXPECT_EQ (desc.manufacturerName, "Casmira Tests");
        EXPECT_EQ (desc.category, "Effect");
        // The expected ID is the four characters packed big-endian into an int, the same packing
        // the wrapper side uses.
        EXPECT_EQ (desc.uniqueId, (int) juce::ByteOrder::bigEndianInt ("CsHf"));
        EXPECT_EQ (desc.version, "1.0.0.0"); // AEffect::version, as JUCE formats it
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
        EXPECT_TRUE (plugin->supportsDoublePrecisionProcessing());

        ASSERT_EQ (plugin->getParameters().size(), 1);
        EXPECT_EQ (plugin->getParameters()[0]->getName (100), "Gain");
        EXPECT_FLOAT_EQ (plugin->getParameters()[0]->getValue(), 0.5f);
    }

    // Gain 0.25 is exact in float and double and is a power of two, so scaling by it adds no
    // rounding. Any error in the double path must therefore come from a trip through float. Float
    // rounding of samples below about 0.51 is at most 2^-25, which keeps the single-precision
    // error under the 1e-7 bound.
    TEST (FixturePlugin, DoublePrecisionIsExactAndSinglePrecisionRounds)
    {
        const auto input = makeFineGrainedSignal (2, 5000);

        for (auto precision : { Precision::doublePrecision, Precision::single })
        {
            RenderOptions options;
            // The block sizes cycle through 64, 17 and 512, so some blocks have odd lengths that
            // are not powers of two.
            options.blockSizes = { 64, 17, 512 };
            options.precision = precision;
            options.parameters = { { "Gain", 0.25f } };

            const auto output = renderWithVst2 (fixtureFile, input, options);

            double maxError = 0.0;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    maxError = std::max (maxError, std::abs (output.getSample (ch, i) - 0.25 * input.getSample (ch, i)));

            if (precision == Precision::doublePrecision)
            {
                EXPECT_EQ (maxError, 0.0) << "double path must not round through float";
            }
            else
            {
                EXPECT_GT (maxError, 0.0) << "float path should round; was double used?";
                EXPECT_LT (maxError, 1.0e-7);
            }
        }
    }

    // With gain 1.0 each channel count must pass every sample through bit-exactly, which shows the
    // count was negotiated and no channel was dropped or reordered.
    TEST (FixturePlugin, SpeakerArrangementsNegotiateChannelCounts)
    {
        for (int numChannels : { 1, 2, 6, 8 })
        {
            SCOPED_TRACE (numChannels);
            const auto input = makeFineGrainedSignal (numChannels, 1000);

            RenderOptions options;
            options.precision = Precision::doublePrecision;
            options.parameters = { { "Gain", 1.0f } };

            const auto output = renderWithVst2 (fixtureFile, input, options);
            ASSERT_EQ (output.getNumChannels(), numChannels);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch;
        }

        auto plugin = loadVst2Plugin (fixtureFile);
        // A fresh instance is used because the loop above only rendered through the file path;
        // nine channels exceed what the fixture accepts, so configureChannels must throw.
        EXPECT_THROW (configureChannels (*plugin, 9), HostError);
    }
} // namespace

} // namespace casmira::test
