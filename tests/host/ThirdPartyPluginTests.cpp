/*
    Real VST2 binaries from Debian (lsp-plugins-vst, iem-plugin-suite-vst),
    hosted through JUCE compiled with our interface headers. Identity values
    come from several different opcodes and AEffect fields, and the audio
    checks only pass if buffers, channels and parameters reach the plug-in
    intact. Missing packages are a failure, not a skip: CI installs them.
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
    // One rate is used for loading, for generating the sines and for rendering.
    constexpr double sampleRate = 48000.0;
    constexpr int steadyStateStart = 24000; // skip 0.5 s of filter/detector settling

    const char* const lspEqualizerMono = "lsp-plugins/para-equalizer-x16-mono.so";
    const char* const lspCompressorStereo = "lsp-plugins/compressor-stereo.so";
    const char* const iemToolBox = "iem.at/libToolBox.so";
    const char* const iemStereoEncoder = "iem.at/libStereoEncoder.so";

    // A missing binary throws std::runtime_error, which gtest catches and reports as a failure of
    // the test that asked for the plug-in.
    juce::File thirdPartyPlugin (const juce::String& relativePath)
    {
        const auto file = juce::File (CASMIRA_THIRD_PARTY_VST_DIR).getChildFile (relativePath);

        if (! file.existsAsFile())
            throw std::runtime_error ("missing " + file.getFullPathName().toStdString() + ": install the Debian packages "
                                                                                          "lsp-plugins-vst and iem-plugin-suite-vst");

        return file;
    }

    // Loads at 48 kHz with a 512-sample block, then fixes the channel count before returning;
    // configureChannels throws HostError if the plug-in refuses that count.
    std::unique_ptr<juce::AudioPluginInstance> loadThirdParty (const juce::String& relativePath, int numChannels)
    {
        auto plugin = loadVst2Plugin (thirdPartyPlugin (relativePath), sampleRate, 512);
        configureChannels (*plugin, numChannels);
        return plugin;
    }

    // Block sizes default to the 64, 17 and 512 cycle; precision keeps the RenderOptions default.
    RenderOptions optionsWith (std::vector<ParameterSetting> parameters,
                               std::vector<int> blockSizes = { 64, 17, 512 })
    {
        RenderOptions options;
        options.sampleRate = sampleRate;
        options.blockSizes = std::move (blockSizes);
        options.parameters = std::move (parameters);
        return options;
    }

    // The measurement starts at sample 24000, so a one-second input is measured over its second
    // half only.
    double steadyRmsDb (const juce::AudioBuffer<double>& buffer)
    {
        return measureLevels (buffer, steadyStateStart).rmsDb;
    }

    // Returns the plug-in's own display text for the parameter found by name or index, after a
    // render has set it.
    juce::String parameterText (juce::AudioProcessor& plugin, const juce::String& name)
    {
        return plugin.getParameters()[findParameterIndex (plugin, name)]->getCurrentValueAsText();
    }

    //==============================================================================
    struct IdentityCase
    {
        const char* path;
        const char* effectName;                                      // effGetEffectName
        const char* productName;                                     // effGetProductString
        const char* vendor;                                          // effGetVendorString
        const char* category;                                        // effGetPlugCategory
        int uniqueId;                                                // AEffect::uniqueID
        int numInputs, numOutputs;                                   // AEffect::numInputs / numOutputs
        int numParameters;                                           // AEffect::numParams
        std::vector<std::pair<int, const char*>> someParameterNames; // effGetParamName
    };

    // Each plug-in is loaded without configuring channels, so the channel counts checked are the
    // ones it reports itself. All four cases must report zero latency and no double-precision
    // support.
    TEST (ThirdPartyPlugins, ReportTheirIdentityThroughOurHeaders)
    {
        const IdentityCase cases[] = {
            { lspEqualizerMono, "Parametric Equalizer x16 Mono", "LSP Parametric Equalizer x16 Mono [VST]", "LSP VST", "Effect", 0x64683379, 1, 1, 154, { { 0, "bypass" }, { 2, "g_out" }, { 10, "ft_0" }, { 15, "f_0" } } },
            { lspCompressorStereo, "Compressor Stereo", "LSP Compressor Stereo [VST]", "LSP VST", "Mastering", 0x756e7363, 2, 2, 35, { { 0, "bypass" }, { 17, "al" }, { 21, "cr" }, { 34, "olv_r" } } },
            { iemToolBox, "ToolBox", "ToolBox", "IEM", "Effect", 0x546f426f, 64, 64, 9, { { 0, "Input Ambisonic Order" }, { 4, "Flip X axis" }, { 8, "Gain" } } },
            { iemStereoEncoder, "StereoEncoder", "StereoEncoder", "IEM", "Effect", 0x5374456e, 2, 64, 11, { { 2, "Quaternion W" }, { 6, "Azimuth Angle" }, { 10, "Sample-wise Panning" } } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.path);
            const auto plugin = loadVst2Plugin (thirdPartyPlugin (c.path));
            const auto desc = plugin->getPluginDescription();

            EXPECT_EQ (desc.descriptiveName, c.effectName);
            EXPECT_EQ (plugin->getName(), c.productName);
            EXPECT_EQ (desc.manufacturerName, c.vendor);
            EXPECT_EQ (desc.category, c.category);
            EXPECT_EQ (desc.uniqueId, c.uniqueId);
            EXPECT_EQ (plugin->getTotalNumInputChannels(), c.numInputs);
            EXPECT_EQ (plugin->getTotalNumOutputChannels(), c.numOutputs);
            EXPECT_EQ (plugin->getLatencySamples(), 0);
            EXPECT_FALSE (plugin->supportsDoublePrecisionProcessing());

            const auto& params = plugin->getParameters();
            ASSERT_EQ (params.size(), c.numParameters);

            for (const auto& [index, name] : c.someParameterNames)
                EXPECT_EQ (params[index]->getName (1024), name) << "parameter " << index;
        }
    }

    // The refusal must come with the incompatible kind before any audio is processed.
    TEST (ThirdPartyPlugins, DoublePrecisionIsRefusedWhenThePluginLacksIt)
    {
        auto options = optionsWith ({});
        options.precision = Precision::doublePrecision;

        try
        {
            renderWithVst2 (thirdPartyPlugin (lspEqualizerMono), makeSine (1, 4800, sampleRate, 1000.0, 0.1), options);
            FAIL() << "expected a refusal";
        }
        catch (const HostError& e)
        {
            EXPECT_EQ (e.getKind(), HostError::Kind::incompatible);
            EXPECT_TRUE (juce::String (e.what()).contains ("double precision")) << e.what();
        }
    }

    //==============================================================================
    TEST (LspParametricEqualizer, OutputGainChangesLevelByTheAmountItDisplays)
    {
        auto plugin = loadThirdParty (lspEqualizerMono, 1);
        const auto input = makeSine (1, 48000, sampleRate, 1000.0, 0.1);

        // Normalised 0.6 for g_out is expected to display as -20.02, and the measured level change
        // must match that number within 0.05 dB.
        const auto output = renderThrough (*plugin, input, optionsWith ({ { "g_out", 0.6f } }));

        EXPECT_EQ (parameterText (*plugin, "g_out"), "-20.02");
        EXPECT_NEAR (steadyRmsDb (output) - steadyRmsDb (input), -20.02, 0.05);
    }

    TEST (LspParametricEqualizer, LowPassBandKeepsLowTonesAndCutsHighOnes)
    {
        struct Case
        {
            double frequency;
            double minChangeDb, maxChangeDb;
        };

        // Band 0 as a 12 dB/octave low-pass at 490 Hz.
        for (const auto& c : { Case { 100.0, -1.0, 1.0 }, Case { 5000.0, -60.0, -35.0 } })
        {
            SCOPED_TRACE (c.frequency);
            // A fresh instance per frequency keeps filter state from the previous tone out of the
            // measurement.
            auto plugin = loadThirdParty (lspEqualizerMono, 1);
            const auto input = makeSine (1, 48000, sampleRate, c.frequency, 0.1);

            const auto output = renderThrough (*plugin, input, optionsWith ({ { "ft_0", 0.5f }, { "f_0", 0.5f } }));

            // Normalised 0.5 for both settings is expected to display as a low-pass type at 490.
            // The 100 Hz tone must change by less than 1 dB, and the 5 kHz tone must drop by 35 to
            // 60 dB.
            EXPECT_EQ (parameterText (*plugin, "ft_0"), "Lo-pass");
            EXPECT_EQ (parameterText (*plugin, "f_0"), "490");

            const auto change = steadyRmsDb (output) - steadyRmsDb (input);
            EXPECT_GT (change, c.minChangeDb);
            EXPECT_LT (change, c.maxChangeDb);
        }
    }

    TEST (LspParametricEqualizer, OutputDoesNotDependOnHowTheFileIsCutIntoBlocks)
    {
        const auto input = makeSine (1, 20000, sampleRate, 700.0, 0.3);
        const std::vector<ParameterSetting> lowPass { { "ft_0", 0.5f }, { "f_0", 0.5f } };

        // The reference uses a fixed 512-sample block, and each comparison renders through its own
        // new instance so filter state starts the same.
        const auto reference = renderThrough (*loadThirdParty (lspEqualizerMono, 1), input, optionsWith (lowPass, { 512 }));

        // The second cycle mixes single-sample blocks with a 4096-sample block; every output must
        // stay within 1e-6 of the reference.
        for (const auto& blocks : { std::vector<int> { 64, 17, 512 }, std::vector<int> { 1, 4096, 3 } })
        {
            const auto output = renderThrough (*loadThirdParty (lspEqualizerMono, 1), input, optionsWith (lowPass, blocks));

            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (0, i), reference.getSample (0, i), 1.0e-6) << "sample " << i;
        }
    }

    //==============================================================================
    TEST (LspCompressorStereo, PassesQuietAudioCompressesLoudAudioAndKeepsChannelsApart)
    {
        // Defaults: threshold -12 dB, ratio 4:1, RMS detector, no makeup gain.
        struct Case
        {
            const char* description;
            double leftAmplitude, rightAmplitude;
            double expectedChangeDb;
            double tolerance;
        };

        const Case cases[] = {
            { "quiet stereo below threshold", 0.01, 0.01, 0.0, 0.1 },
            { "loud stereo above threshold", 0.7, 0.7, -4.33, 0.5 },
            { "quiet left only", 0.01, 0.0, 0.0, 0.1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.description);
            // A unit-amplitude sine is scaled per channel, so a channel can be set to exactly
            // zero.
            auto input = makeSine (2, 48000, sampleRate, 1000.0, 1.0);
            input.applyGain (0, 0, input.getNumSamples(), c.leftAmplitude);
            input.applyGain (1, 0, input.getNumSamples(), c.rightAmplitude);

            const auto output = renderThrough (*loadThirdParty (lspCompressorStereo, 2), input, optionsWith ({}));

            // Only channel 0 is copied, because measureLevels averages over all channels, and a
            // silent right channel would pull the RMS down by 3 dB.
            const auto left = [] (const juce::AudioBuffer<double>& b) {
                juce::AudioBuffer<double> copy (1, b.getNumSamples());
                copy.copyFrom (0, 0, b, 0, 0, b.getNumSamples());
                return copy;
            };

            // The loud case expects about 4.33 dB of reduction, with a looser tolerance than the
            // unchanged quiet cases.
            EXPECT_NEAR (steadyRmsDb (left (output)) - steadyRmsDb (left (input)), c.expectedChangeDb, c.tolerance);

            if (c.rightAmplitude == 0.0)
            {
                // The input's right channel is exact zeros, so any nonzero output there can only
                // come from the left channel.
                EXPECT_EQ (output.getMagnitude (1, 0, output.getNumSamples()), 0.0) << "left leaked into right";
            }
        }
    }

    //==============================================================================
    TEST (IemToolBox, GainAndXAxisFlipActOnTheRightAmbisonicChannels)
    {
        // First-order ambisonics in ACN order (W, Y, Z, X); each channel gets its own
        // tone so a swapped or dropped channel can't pass.
        constexpr int numChannels = 4;
        // A distinct frequency per channel means a swapped channel would not match its own input.
        const double frequencies[numChannels] = { 300.0, 500.0, 700.0, 1100.0 };
        // Only channel 3, X in the ordering given above, should change sign when the X axis is
        // flipped.
        constexpr double expectedSign[numChannels] = { 1.0, 1.0, 1.0, -1.0 };

        juce::AudioBuffer<double> input (numChannels, 24000);

        for (int ch = 0; ch < numChannels; ++ch)
            input.copyFrom (ch, 0, makeSine (1, 24000, sampleRate, frequencies[ch], 0.2), 0, 0, 24000);

        auto plugin = loadThirdParty (iemToolBox, numChannels);
        ASSERT_EQ (plugin->getTotalNumInputChannels(), numChannels);

        // The normalised gain of 40/74 is expected to display as -10.00 once set.
        const auto output = renderThrough (*plugin, input, optionsWith ({ { "Gain", 40.0f / 74.0f }, { "Flip X axis", 1.0f } }));

        EXPECT_EQ (parameterText (*plugin, "Gain"), "-10.00");
        EXPECT_EQ (parameterText (*plugin, "Flip X axis"), "ON");

        // -10 dB is a factor of about 0.3162.
        const auto gain = juce::Decibels::decibelsToGain (-10.0);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 4800; i < output.getNumSamples(); ++i) // after the gain ramp
                ASSERT_NEAR (output.getSample (ch, i), expectedSign[ch] * gain * input.getSample (ch, i), 1.0e-5)
                    << "channel " << ch << ", sample " << i;
    }
} // namespace

} // namespace casmira::test
