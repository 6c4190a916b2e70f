// Our own binary as a VST2 host sees it: loaded through the framework's host, fed speech, in
// both precisions, in odd block sizes, mono and stereo.

#include <OfflineRenderer.h>

#include "TestSignals.h"

#include <gtest/gtest.h>

namespace casmira::test
{

using namespace casmira::host;

namespace
{
    // The binary path is fixed at build time, and every test loads this same file.
    const juce::File casmiraBinary { CASMIRA_PLUGIN_BINARY };

    /** Quiet speech-like material: peaks at -18 dBFS, RMS (pauses included) about -33 dBFS. */
    juce::AudioBuffer<double> quietSpeech (int numChannels, double sampleRate, double seconds)
    {
        // Truncated to whole samples: 48000 · 4 = 192000.
        const auto length = (int) (sampleRate * seconds);
        juce::AudioBuffer<double> buffer (numChannels, length);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // The seed 100 + channel gives each channel different material; 0.125 is about −18
            // dBFS, the peak stated above.
            const auto signal = speechLike (sampleRate, length, 0.125, 100u + (unsigned) channel);
            buffer.copyFrom (channel, 0, signal.data(), length);
        }

        return buffer;
    }

    // The sample rate is always 48 kHz; only the block sizes, precision and parameter settings
    // vary.
    RenderOptions optionsFor (std::vector<int> blockSizes, Precision precision, std::vector<ParameterSetting> parameters = {})
    {
        RenderOptions options;
        options.sampleRate = 48000.0;
        options.blockSizes = std::move (blockSizes);
        options.precision = precision;
        options.parameters = std::move (parameters);
        return options;
    }

    // Largest absolute sample difference over a's channels and samples, read from b at the same
    // positions; it is 0.0 only for identical output.
    double largestDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
    {
        double largest = 0.0;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    }
}

TEST (CasmiraThroughHost, DescribesItselfToTheHost)
{
    HostEnvironment environment;
    auto plugin = loadVst2Plugin (casmiraBinary);

    EXPECT_EQ (plugin->getName(), "Casmira");
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "PELLARINE");
    EXPECT_EQ (plugin->getPluginDescription().version, "2.5.4.0") << "the host reads the version code 0x20504";
    EXPECT_FALSE (plugin->getPluginDescription().isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->supportsDoublePrecisionProcessing());

    // Names and defaults are listed in the plugin's parameter index order.
    const juce::StringArray names { "Enable", "Level", "Vocal Mode" };
    const float defaults[] = { 1.0f, 0.5f, 0.0f };
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (64), names[i]);
        // Exact float comparison against the default normalised values.
        EXPECT_EQ (parameters[i]->getValue(), defaults[i]);
    }
}

TEST (CasmiraThroughHost, LiftsQuietSpeechToTheTrimmedFullLevel)
{
    HostEnvironment environment;

    // Stereo first, then mono, through the same checks.
    for (int channels : { 2, 1 })
    {
        const auto input = quietSpeech (channels, 48000.0, 4.0);
        const auto inputLevels = measureLevels (input);
        // Confirms the input really is quiet, so the +10 dB check below shows a real lift.
        ASSERT_LT (inputLevels.rmsDb, -28.0);

        const auto output = renderWithVst2 (casmiraBinary, input, optionsFor ({ 512 }, Precision::doublePrecision));
        const auto outputLevels = measureLevels (output);

        // Boosted by up to 11 into the limiter at -0.01 dBFS, then the default trim of -4.5 dB.
        EXPECT_NEAR (outputLevels.peakDb, -4.5, 0.3) << channels << " channels";
        EXPECT_GT (outputLevels.rmsDb, inputLevels.rmsDb + 10.0) << channels << " channels";
    }
}

TEST (CasmiraThroughHost, BlockSizesAndPrecisionDoNotChangeTheResult)
{
    HostEnvironment environment;
    const auto input = quietSpeech (2, 48000.0, 2.0);

    // 512-sample double-precision blocks serve as the reference for the other two renders.
    const auto reference = renderWithVst2 (casmiraBinary, input, optionsFor ({ 512 }, Precision::doublePrecision));
    const auto oddBlocks = renderWithVst2 (casmiraBinary, input, optionsFor ({ 1, 17, 4096, 64, 333 }, Precision::doublePrecision));
    const auto singles = renderWithVst2 (casmiraBinary, input, optionsFor ({ 512 }, Precision::single));

    // Must be bit-identical: the output may not depend on how the host splits the stream into
    // blocks.
    EXPECT_EQ (largestDifference (reference, oddBlocks), 0.0);
    // Single-precision processing may differ only by float rounding, bounded by 1e-6.
    EXPECT_LT (largestDifference (reference, singles), 1.0e-6);
}

TEST (CasmiraThroughHost, SwitchedOffItPassesAudioUntouched)
{
    HostEnvironment environment;
    const auto input = quietSpeech (2, 48000.0, 1.0);

    // Enable set to 0 switches the effect off for the whole render.
    const auto output = renderWithVst2 (casmiraBinary, input,
                                        optionsFor ({ 256 }, Precision::doublePrecision, { { "Enable", 0.0f } }));

    // Exactly zero difference: bypass must pass every sample through unchanged.
    EXPECT_EQ (largestDifference (input, output), 0.0);
}

} // namespace casmira::test
