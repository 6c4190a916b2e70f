/*
 * Tests the renderer's building blocks without loading a real plug-in: level measurement and
 * formatting, block scheduling, parsing of block-size and parameter values, and WAV reading and
 * writing. Rendering is checked through RecordingPlugin, an in-process processor that doubles its
 * input and records every call the renderer makes. That record shows the renderer prepared the
 * plug-in, cut the audio into the requested cycle of blocks, chose float or double processing and
 * set parameters. Refusals are checked by both error kind and message text.
 */
#include <OfflineRenderer.h>

#include "DummyProcessor.h"
#include "HostTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace casmira::test
{

using namespace casmira::host;
using casmira::test::makeSine;

namespace
{
    //==============================================================================
    struct LevelCase
    {
        const char* description;
        int numChannels;
        double amplitude;
        // Peak dB is 20·log10(amplitude) and a sine's RMS lies 3.0103 dB lower; for example, 0.5
        // gives -6.0206 and -9.0309.
        double expectedPeakDb;
        double expectedRmsDb;
    };

    TEST (Levels, SineAndDcLevelsInDbfs)
    {
        // 1 kHz at 48 kHz over one second: a whole number of cycles, so RMS is exact.
        const LevelCase cases[] = {
            { "full-scale sine", 1, 1.0, 0.0, -3.0103 },
            { "half-scale stereo", 2, 0.5, -6.0206, -9.0309 },
            { "-40 dB sine", 1, 0.01, -40.0, -43.0103 },
        };

        for (const auto& c : cases)
        {
            // One second at 1 kHz and 48 kHz is exactly 1000 cycles, so the RMS has no
            // partial-cycle error.
            const auto levels = measureLevels (makeSine (c.numChannels, 48000, 48000.0, 1000.0, c.amplitude));
            EXPECT_NEAR (levels.peakDb, c.expectedPeakDb, 0.001) << c.description;
            EXPECT_NEAR (levels.rmsDb, c.expectedRmsDb, 0.001) << c.description;
        }

        juce::AudioBuffer<double> dc (2, 100);
        // A JUCE AudioBuffer starts with undefined contents, so channel 0 must be cleared to be
        // silent.
        dc.clear();

        for (int i = 0; i < 100; ++i)
            dc.setSample (1, i, -0.25);

        // One silent channel halves the mean square: RMS is 3 dB below the peak.
        const auto dcLevels = measureLevels (dc);
        // The peak of 0.25 is 20·log10(0.25) = -12.0412 dB, even though the sample is negative.
        EXPECT_NEAR (dcLevels.peakDb, -12.0412, 0.001);
        EXPECT_NEAR (dcLevels.rmsDb, -12.0412 - 3.0103, 0.001);
    }

    // Only sample 150 is nonzero. A measurement range starting at 0 with 100 samples sees only
    // silence. A range starting at 100 runs to the end, reaches the 0.5 sample and reads -6.0206
    // dB.
    TEST (Levels, SilenceIsMinusInfinityAndRangeIsHonoured)
    {
        juce::AudioBuffer<double> buffer (1, 200);
        buffer.clear();
        buffer.setSample (0, 150, 0.5);

        const auto silent = measureLevels (buffer, 0, 100);
        // Silence must give negative infinity, not a finite floor value.
        EXPECT_TRUE (std::isinf (silent.peakDb) && silent.peakDb < 0);
        EXPECT_TRUE (std::isinf (silent.rmsDb) && silent.rmsDb < 0);
        EXPECT_NEAR (measureLevels (buffer, 100).peakDb, -6.0206, 0.001);

        // The label and colon are padded so "input:" and "output:" line up. Infinity prints as
        // -inf, and finite values round to two decimals, so -48.3061 becomes -48.31.
        EXPECT_EQ (formatLevels ("input", silent), "input:  peak -inf dBFS  rms -inf dBFS");
        EXPECT_EQ (formatLevels ("output", { -35.0249, -48.3061 }), "output: peak -35.02 dBFS  rms -48.31 dBFS");
    }

    //==============================================================================
    TEST (BlockSchedule, CoversEverySampleOnceInTheGivenCycle)
    {
        struct Case
        {
            int numSamples;
            std::vector<int> sizes;
            std::vector<int> expectedLengths;
        };

        // The sizes repeat in order until the samples run out, and the last block is cut short.
        // For 1000 samples, 64 + 17 + 512 = 593, then 64 and 17 bring the total to 674, leaving a
        // final block of 326. Zero samples give no blocks.
        const Case cases[] = {
            { 1000, { 64, 17, 512 }, { 64, 17, 512, 64, 17, 326 } },
            { 1024, { 512 }, { 512, 512 } },
            { 5, { 512 }, { 5 } },
            { 3, { 1 }, { 1, 1, 1 } },
            { 0, { 256 }, {} },
        };

        for (const auto& c : cases)
        {
            const auto schedule = makeBlockSchedule (c.numSamples, c.sizes);

            std::vector<int> lengths;
            int next = 0;

            for (const auto& block : schedule)
            {
                // Each block must start where the previous one ended, so no sample is skipped or
                // repeated.
                EXPECT_EQ (block.start, next) << "blocks must be contiguous, numSamples " << c.numSamples;
                next += block.length;
                lengths.push_back (block.length);
            }

            EXPECT_EQ (next, c.numSamples);
            EXPECT_EQ (lengths, c.expectedLengths) << "numSamples " << c.numSamples;
        }
    }

    TEST (BlockSchedule, RejectsEmptyOrNonPositiveSizes)
    {
        // An empty list, a zero or a negative size anywhere in the list makes the schedule throw
        // instead of looping or producing empty blocks.
        for (const auto& sizes : { std::vector<int> {}, std::vector<int> { 0 }, std::vector<int> { 64, -1 } })
            EXPECT_THROW (makeBlockSchedule (100, sizes), HostError);
    }

    //==============================================================================
    TEST (CommandLineValues, BlockSizeLists)
    {
        EXPECT_EQ (parseBlockSizes ("64,17,512"), (std::vector<int> { 64, 17, 512 }));
        // Whitespace around an entry is ignored.
        EXPECT_EQ (parseBlockSizes (" 128 "), (std::vector<int> { 128 }));

        // The rejected inputs cover an empty string, an empty item, non-digits, zero, a negative
        // value, trailing characters, the wrong separator and a value too large for int.
        for (auto* bad : { "", "64,,17", "abc", "0", "-5", "12x", "64;17", "99999999999" })
            EXPECT_THROW (parseBlockSizes (bad), HostError) << bad;
    }

    TEST (CommandLineValues, ParameterSettings)
    {
        struct Good
        {
            const char* text;
            const char* key;
            float value;
        };

        // The key is everything before the last '=', so "a=b=0.25" gives the key "a=b". Spaces
        // around the key and value are dropped, and a numeric key such as "3" is kept as text.
        for (const auto& c : { Good { "Gain=0.5", "Gain", 0.5f },
                               Good { "Output gain = 1", "Output gain", 1.0f },
                               Good { "a=b=0.25", "a=b", 0.25f },
                               Good { "3=0", "3", 0.0f } })
        {
            const auto setting = parseParameterSetting (c.text);
            EXPECT_EQ (setting.key, juce::String (c.key)) << c.text;
            EXPECT_FLOAT_EQ (setting.normalisedValue, c.value) << c.text;
        }

        // The value must be a plain number from 0 to 1 with nothing after it; a missing key or
        // value also throws.
        for (auto* bad : { "Gain", "=0.5", "Gain=", "Gain=1.5", "Gain=-0.1", "Gain=0.5dB", "Gain=." })
            EXPECT_THROW (parseParameterSetting (bad), HostError) << bad;
    }

    //==============================================================================
    /** A plain 0..1 parameter named "Level". */
    struct LevelParameter : public juce::AudioPluginInstance::HostedParameter
    {
        float getValue() const override { return value; }
        void setValue (float newValue) override { value = newValue; }
        float getDefaultValue() const override { return 0.0f; }
        juce::String getName (int) const override { return "Level"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        juce::String getParameterID() const override { return "level"; }

        // The value starts at 0, so reading 0.75 after a render proves the renderer set it.
        float value = 0.0f;
    };

    /** Doubles its input and records how it was called, to check what the renderer feeds a plug-in. */
    class RecordingPlugin : public casmira::test::DummyProcessor<juce::AudioPluginInstance>
    {
    public:
        // The input and output buses use the canonical layout for numChannels, and the single
        // "Level" parameter is its only parameter.
        RecordingPlugin (int numChannels, bool canDouble)
            : DummyProcessor (BusesProperties()
                                  .withInput ("In", juce::AudioChannelSet::canonicalChannelSet (numChannels))
                                  .withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (numChannels))),
              doubleSupported (canDouble)
        {
            addHostedParameter (std::make_unique<LevelParameter>());
        }

        // A block length is recorded by both processBlock overloads, so the list shows the
        // schedule whichever precision was used.
        std::vector<int> blockLengths;
        int floatCalls = 0, doubleCalls = 0;
        double preparedRate = 0.0;
        int preparedBlockSize = 0;
        // released is set by releaseResources; the render test expects it after rendering.
        bool released = false;

        void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }
        const juce::String getName() const override { return "Recorder"; }
        // Returns the constructor flag, which lets a test make the renderer refuse double
        // precision.
        bool supportsDoublePrecisionProcessing() const override { return doubleSupported; }

        void prepareToPlay (double rate, int maxBlockSize) override
        {
            preparedRate = rate;
            preparedBlockSize = maxBlockSize;
        }

        void releaseResources() override { released = true; }

        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            ++floatCalls;
            blockLengths.push_back (b.getNumSamples());
            // Doubling makes the output show whether each sample was processed exactly once.
            b.applyGain (2.0f);
        }

        void processBlock (juce::AudioBuffer<double>& b, juce::MidiBuffer&) override
        {
            ++doubleCalls;
            blockLengths.push_back (b.getNumSamples());
            b.applyGain (2.0);
        }

        // Refusing every proposed layout leaves only the constructed channel count usable, so
        // asking for another count must fail.
        bool isBusesLayoutSupported (const BusesLayout&) const override { return false; }

    private:
        bool doubleSupported;
    };

    TEST (Render, FeedsEverySampleOnceInTheRequestedBlocksAndPrecision)
    {
        const auto input = makeSine (2, 1000, 44100.0, 441.0, 0.25);

        for (auto precision : { Precision::single, Precision::doublePrecision })
        {
            RecordingPlugin plugin (2, true);
            RenderOptions options;
            options.sampleRate = 44100.0;
            options.blockSizes = { 64, 17, 512 };
            options.precision = precision;
            options.parameters = { { "level", 0.75f } }; // names match case-insensitively

            const auto output = renderThrough (plugin, input, options);

            const auto isDouble = precision == Precision::doublePrecision;
            // 1000 samples in cycles of 64, 17 and 512 make six blocks, all in the requested
            // precision and none in the other.
            EXPECT_EQ (plugin.doubleCalls, isDouble ? 6 : 0);
            EXPECT_EQ (plugin.floatCalls, isDouble ? 0 : 6);
            EXPECT_EQ (plugin.blockLengths, (std::vector<int> { 64, 17, 512, 64, 17, 326 }));
            EXPECT_EQ (plugin.preparedRate, 44100.0);
            // The prepared maximum block size is the largest entry in the cycle, not the first
            // entry or the last block's length.
            EXPECT_EQ (plugin.preparedBlockSize, 512);
            EXPECT_TRUE (plugin.released);
            EXPECT_FLOAT_EQ (plugin.getParameters()[0]->getValue(), 0.75f);

            ASSERT_EQ (output.getNumChannels(), 2);
            ASSERT_EQ (output.getNumSamples(), 1000);

            // Doubled exactly once everywhere: a skipped or repeated block would show up here.
            const auto tolerance = isDouble ? 1.0e-15 : 1.0e-7;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 1000; ++i)
                    ASSERT_NEAR (output.getSample (ch, i), 2.0 * input.getSample (ch, i), tolerance) << ch << ", " << i;
        }
    }

    TEST (Render, RefusesWhatThePluginCannotDo)
    {
        const auto stereo = makeSine (2, 256, 48000.0, 1000.0, 0.5);

        // Reaching ADD_FAILURE means nothing was thrown. An exception other than HostError is not
        // caught here and fails the test.
        const auto expectIncompatible = [] (auto&& call, const char* mentions) {
            try
            {
                call();
                ADD_FAILURE() << "expected a HostError mentioning " << mentions;
            }
            catch (const HostError& e)
            {
                EXPECT_EQ (e.getKind(), HostError::Kind::incompatible);
                EXPECT_TRUE (juce::String (e.what()).contains (mentions)) << e.what();
            }
        };

        RecordingPlugin mono (1, true);
        expectIncompatible ([&] { configureChannels (mono, 2); }, "does not accept 2-channel audio");
        // Default options are enough to reach the channel check, whose message quotes the audio's
        // channel count.
        expectIncompatible ([&] { renderThrough (mono, stereo, {}); }, "the audio has 2");

        RecordingPlugin floatOnly (2, false);
        RenderOptions wantsDouble;
        wantsDouble.precision = Precision::doublePrecision;
        expectIncompatible ([&] { renderThrough (floatOnly, stereo, wantsDouble); }, "double precision");

        RenderOptions unknownParameter;
        unknownParameter.parameters = { { "Drive", 0.5f } };
        // This plug-in supports only float, and the options leave precision at its default, so the
        // only problem left is the unknown parameter name.
        expectIncompatible ([&] { renderThrough (floatOnly, stereo, unknownParameter); }, "no parameter named 'Drive'");

        // Every refusal comes before processing, so no process call reaches either plug-in.
        EXPECT_EQ (floatOnly.floatCalls + floatOnly.doubleCalls + mono.floatCalls + mono.doubleCalls, 0);
    }

    // A name matches when it is equal after trimming, ignoring case. Otherwise the text is taken
    // as an index within range. A prefix matches nothing, and no match returns -1.
    TEST (Render, FindsParametersByNameThenIndex)
    {
        RecordingPlugin plugin (1, false);
        EXPECT_EQ (findParameterIndex (plugin, "Level"), 0);
        EXPECT_EQ (findParameterIndex (plugin, " LEVEL "), 0);
        EXPECT_EQ (findParameterIndex (plugin, "0"), 0);
        EXPECT_EQ (findParameterIndex (plugin, "1"), -1);
        EXPECT_EQ (findParameterIndex (plugin, "Lev"), -1);
    }

    //==============================================================================
    TEST (WavFiles, RoundTripKeepsRateChannelsAndSamples)
    {
        const auto original = makeSine (3, 4800, 96000.0, 1000.0, 0.9);
        // The temporary file is deleted when temp goes out of scope.
        const juce::TemporaryFile temp (".wav");

        struct Case
        {
            WavFormat format;
            double tolerance;
        };

        // JUCE scales to 24 bits by 2^23 - 1 and back by 2^23, so allow a few steps of error there.
        for (const auto& c : { Case { WavFormat::float32, 1.0e-7 }, Case { WavFormat::pcm24, 3.0 / (1 << 23) } })
        {
            writeWavFile (temp.getFile(), original, 96000.0, c.format);
            // Writing twice checks that the second write replaces the file; if it appended, the
            // sample count would no longer be 4800.
            writeWavFile (temp.getFile(), original, 96000.0, c.format); // must replace, not append

            const auto read = readAudioFile (temp.getFile());
            EXPECT_EQ (read.sampleRate, 96000.0);
            ASSERT_EQ (read.audio.getNumChannels(), 3);
            ASSERT_EQ (read.audio.getNumSamples(), 4800);

            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 4800; i += 7)
                    ASSERT_NEAR (read.audio.getSample (ch, i), original.getSample (ch, i), c.tolerance);
        }
    }

    TEST (WavFiles, UnreadableInputIsAFileError)
    {
        const juce::TemporaryFile notAudio (".wav");
        ASSERT_TRUE (notAudio.getFile().replaceWithText ("this is not a RIFF file"));

        // Both non-RIFF text and a file that does not exist must produce the fileIo kind, not a
        // generic failure.
        for (const auto& file : { notAudio.getFile(), notAudio.getFile().getSiblingFile ("does-not-exist.wav") })
        {
            try
            {
                readAudioFile (file);
                ADD_FAILURE() << "expected a file error for " << file.getFullPathName();
            }
            catch (const HostError& e)
            {
                EXPECT_EQ (e.getKind(), HostError::Kind::fileIo) << e.what();
            }
        }
    }
} // namespace

} // namespace casmira::test
