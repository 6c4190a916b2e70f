/*
    casmira-host run as a child process: its report, the file it writes and
    its exit codes.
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
    // exitCode stays -1 when the process could not start or did not finish within the timeout. In
    // the first case output holds a description of the failed start instead of process text.
    struct RunResult
    {
        int exitCode = -1;
        juce::String output;
    };

    /** Runs casmira-host; debug builds of JUCE log to stderr, so the report is checked on stdout alone. */
    RunResult runHost (const juce::StringArray& arguments,
                       int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
    {
        // The executable path comes first, then the test's arguments unchanged.
        juce::StringArray command { CASMIRA_HOST_EXECUTABLE };
        command.addArray (arguments);

        juce::ChildProcess process;
        RunResult result;

        // Returning the command line as output makes the failing assertion print what was
        // attempted.
        if (! process.start (command, streams))
        {
            result.output = "could not start " + command.joinIntoString (" ");
            return result;
        }

        // Output is read to the end before waiting. The exit code is taken only once the process
        // has finished.
        result.output = process.readAllProcessOutput();

        // The timeout is 60000 ms; if it expires, the -1 exit code fails every exit-code
        // assertion.
        if (process.waitForProcessToFinish (60000))
            result.exitCode = (int) process.getExitCode();

        return result;
    }

    // createTempFile yields a unique name that does not exist yet. SetUp turns it into a
    // directory, so each test gets an empty folder of its own, and TearDown removes it with
    // everything written there.
    class HostCommandLine : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (folder.createDirectory());
            // The stereo input is one second of 1 kHz at 0.1 amplitude, stored as 24-bit PCM. The
            // nine-channel file exists only to provoke the channel-count refusal.
            writeWavFile (stereoIn, makeSine (2, 48000, 44100.0, 1000.0, 0.1), 44100.0, WavFormat::pcm24);
            writeWavFile (nineChannelIn, makeSine (9, 1000, 44100.0, 1000.0, 0.1), 44100.0, WavFormat::pcm24);
        }

        void TearDown() override
        {
            folder.deleteRecursively();
        }

        // Members initialise in declaration order, so folder must stay declared before the files
        // derived from it.
        const juce::File folder { juce::File::createTempFile ("casmira-host-test") };
        const juce::File stereoIn { folder.getChildFile ("in.wav") };
        const juce::File nineChannelIn { folder.getChildFile ("nine.wav") };
        const juce::File out { folder.getChildFile ("out.wav") };
        const juce::String fixture { CASMIRA_FIXTURE_VST };
    };

    // Each case pairs precision and block options with the sample width the test expects in
    // out.wav: 24 bits after --double and 32 bits after --float.
    TEST_F (HostCommandLine, RendersReportsLevelsAndWritesMatchingWav)
    {
        struct Case
        {
            juce::StringArray options;
            int expectedBits;
        };

        for (const auto& c : { Case { { "--double", "--blocks", "64,17,512" }, 24 },
                               Case { { "--float", "--block", "100" }, 32 } })
        {
            juce::StringArray args { fixture, stereoIn.getFullPathName(), out.getFullPathName(), "--param", "Gain=0.25" };
            args.addArray (c.options);

            // The report is compared as an exact string. The RMS of a sine is 3.01 dB below its
            // peak, which gives -23.01 and -35.05 from peaks of -20.00 and -32.04.
            const auto result = runHost (args, juce::ChildProcess::wantStdOut);
            ASSERT_EQ (result.exitCode, 0) << result.output;

            // 0.1 amplitude is -20 dBFS peak; a gain of 0.25 takes 12.04 dB off.
            EXPECT_EQ (result.output, "input:  peak -20.00 dBFS  rms -23.01 dBFS\n"
                                      "output: peak -32.04 dBFS  rms -35.05 dBFS\n");

            // The reader checks the written header: the sample rate, channel count and length must
            // match the input file.
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->sampleRate, 44100.0);
            EXPECT_EQ (reader->numChannels, 2u);
            EXPECT_EQ (reader->lengthInSamples, 48000);
            EXPECT_EQ (reader->bitsPerSample, (unsigned int) c.expectedBits);

            // The peak is re-measured from the file's samples, so the gain must have been written
            // into the audio and not only reported.
            const auto written = readAudioFile (out);
            EXPECT_NEAR (measureLevels (written.audio).peakDb, -32.04, 0.01);
        }
    }

    // 0.5000 is the fixture's default Gain value, printed to four decimals after the parameter
    // index and quoted name.
    TEST_F (HostCommandLine, ListsParameters)
    {
        const auto result = runHost ({ fixture, "--list-params" }, juce::ChildProcess::wantStdOut);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("\"CasmiraHostFixture\" by \"Casmira Tests\"")) << result.output;
        EXPECT_TRUE (result.output.contains ("0  \"Gain\" = 0.5000")) << result.output;
    }

    // The table groups exit codes by stage: 0 for help, 1 for bad arguments, 2 for audio-file
    // problems, 3 for plug-in loading and 4 for mismatches between the plug-in and the audio or
    // parameters.
    TEST_F (HostCommandLine, FailuresExitWithTheirCodeAndSayWhy)
    {
        const auto in = stereoIn.getFullPathName();
        const auto outPath = out.getFullPathName();
        const auto missingWav = folder.getChildFile ("missing.wav").getFullPathName();
        // This plug-in has one input and one output, so the stereo input file must be refused with
        // code 4.
        const auto lspMono = juce::File (CASMIRA_THIRD_PARTY_VST_DIR).getChildFile ("lsp-plugins/para-equalizer-x16-mono.so").getFullPathName();

        struct Case
        {
            juce::StringArray args;
            int exitCode;
            const char* message;
        };

        // Swapping file roles covers the readers: the plug-in binary given as input audio cannot
        // be read as audio, and a WAV file given as the plug-in cannot be loaded. "Gain=2" fails
        // at parsing with code 1, before any plug-in is loaded.
        const Case cases[] = {
            { { "--help" }, 0, "Usage: casmira-host" },
            { {}, 1, "expected <plugin.so> <in.wav> <out.wav>" },
            { { fixture, in }, 1, "expected <plugin.so> <in.wav> <out.wav>" },
            { { fixture, in, outPath, "--bogus" }, 1, "unknown option --bogus" },
            { { fixture, in, outPath, "--blocks", "64,x" }, 1, "invalid block size 'x'" },
            { { fixture, in, outPath, "--block", "64,128" }, 1, "--block takes one size" },
            { { fixture, in, outPath, "--param", "Gain=2" }, 1, "outside the normalised range" },
            { { fixture, in, outPath, "--param" }, 1, "--param needs a value" },
            { { fixture, missingWav, outPath }, 2, "audio file not found" },
            { { fixture, fixture, outPath }, 2, "cannot read audio file" },
            { { fixture, in, folder.getChildFile ("no/such/dir/o.wav").getFullPathName() }, 2, "output folder does not exist" },
            { { folder.getChildFile ("none.so").getFullPathName(), in, outPath }, 3, "plug-in file not found" },
            { { in, in, outPath }, 3, "not a loadable VST2 plug-in" },
            { { fixture, nineChannelIn.getFullPathName(), outPath }, 4, "does not accept 9-channel audio" },
            { { fixture, in, outPath, "--param", "Drive=0.5" }, 4, "no parameter named 'Drive'" },
            { { lspMono, in, outPath }, 4, "has 1 input / 1 output channel" },
        };

        for (const auto& c : cases)
        {
            // The default stream mask captures stderr as well, so each expected message is matched
            // on whichever stream the host writes it to.
            const auto result = runHost (c.args);
            EXPECT_EQ (result.exitCode, c.exitCode) << c.args.joinIntoString (" ") << "\n"
                                                    << result.output;
            EXPECT_TRUE (result.output.contains (c.message)) << c.args.joinIntoString (" ") << "\n"
                                                             << result.output;
        }

        // No case writes out.wav, including those that fail only after the input was read and the
        // plug-in was loaded.
        EXPECT_FALSE (out.exists()) << "no failure may leave an output file behind";
    }
} // namespace

} // namespace casmira::test
