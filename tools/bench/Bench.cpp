// Times the leveller side by side with its peers in one run: the bare engine, processBlock and
// the built binary on both routes, the framework's stock dynamics chain, and the dynamics
// plug-ins Debian ships, driven through the same raw VST2 ABI as the binary. The material is
// 48 kHz stereo speech-like bursts at two levels in 512-frame blocks. Rounds are interleaved
// (each round runs every contender once, in a rotating order) and each keeps its fastest round,
// so a burst of load from elsewhere cannot favour one contender.
//
//   bench [--rounds N] [--seconds S] [--before path/to/older/Casmira.so] [path/to/Casmira.so]
//
// --before adds an older build of the binary as two more contenders, so a change is measured
// against what it replaces in the same run.

#include "processor/CasmiraAudioProcessor.h"
#include "engine/LevelerEngine.h"
#include "processor/MeasuringWindow.h"
#include "processor/ParameterIds.h"
#include "processor/SideChainSettings.h"
#include "JuceStockChain.h"
#include "RawVstPlugin.h"
#include "TestSignals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace casmira::bench
{
using test::RawVstPlugin;

namespace
{
    // Every route cuts the material into blocks of this many frames and sizes its scratch buffers
    // to match. The last block of a material may be shorter.
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;
    constexpr double peerDriveDb = 20.0; // what the leveller's boost and the stock chain's gain add

    // The output gain at the level's default, as the processor works it out.
    const double defaultOutputGain = std::exp ((levelToDecibels (0.5) / 20.0) * std::log (10.0));

    // Command-line settings. A default applies when its flag is absent, and a bare path replaces
    // the built-in binary path.
    struct Options
    {
        int rounds = 5;
        // Each material's length. Frames are this times 48000, so the default gives 2,880,000
        // frames per material.
        double seconds = 60.0;
        std::string binary = CASMIRA_PLUGIN_BINARY;
        // Empty means no older build is timed.
        std::string before;
    };

    //==============================================================================
    struct Material
    {
        // Target RMS over both channels together, in dBFS. It is also printed as each result
        // table's heading.
        double rmsDb;
        int frames;
        // The scaled material at full precision. The float vectors are casts of it, so both
        // precisions get the same signal up to float rounding.
        std::vector<double> left, right;
        std::vector<float> leftFloat, rightFloat;
        std::vector<float> hotLeft, hotRight; // driven by peerDriveDb, for the plug-ins that have no boost

        // Returns the start of a channel in the caller's precision. hot only matters for float,
        // since the driven copies exist only in float. A double caller always gets the plain
        // material.
        template<typename SampleType>
        const SampleType* channel (int index, bool hot = false) const
        {
            if constexpr (std::is_same_v<SampleType, double>)
                return (index == 0 ? left : right).data();
            else if (hot)
                return (index == 0 ? hotLeft : hotRight).data();
            else
                return (index == 0 ? leftFloat : rightFloat).data();
        }
    };

    // Scales both generated channels so their joint RMS hits rmsDb, then adds float and driven
    // float copies. Example: at -30 dB the target RMS is 10^(-1.5) ≈ 0.0316, so raw bursts with an
    // RMS of 0.2 would be scaled by about 0.158. The 20 dB drive then multiplies by 10.
    Material makeMaterial (double rmsDb, int frames)
    {
        Material m { rmsDb, frames, test::speechLike (sampleRate, frames, 1.0, 1), test::speechLike (sampleRate, frames, 1.0, 2), {}, {}, {}, {} };

        double sumOfSquares = 0.0;

        // Squares from both channels are summed, so the mean below divides by 2 * frames.
        for (int i = 0; i < frames; ++i)
            sumOfSquares += m.left[(size_t) i] * m.left[(size_t) i] + m.right[(size_t) i] * m.right[(size_t) i];

        const double scale = std::pow (10.0, rmsDb / 20.0) / std::sqrt (sumOfSquares / (2.0 * frames));
        const double drive = std::pow (10.0, peerDriveDb / 20.0);

        for (auto* channel : { &m.left, &m.right })
            for (auto& x : *channel)
                x *= scale;

        // The copies are taken after scaling, so the hot copies sit exactly peerDriveDb above the
        // float material.
        for (int i = 0; i < frames; ++i)
        {
            m.leftFloat.push_back ((float) m.left[(size_t) i]);
            m.rightFloat.push_back ((float) m.right[(size_t) i]);
            m.hotLeft.push_back ((float) (m.left[(size_t) i] * drive));
            m.hotRight.push_back ((float) (m.right[(size_t) i] * drive));
        }

        return m;
    }

    // Largest absolute sample over both channels, in dBFS, printed beside each table heading. A
    // silent material would print -inf.
    double peakDb (const Material& m)
    {
        double peak = 0.0;

        for (int i = 0; i < m.frames; ++i)
            peak = std::max ({ peak, std::abs (m.left[(size_t) i]), std::abs (m.right[(size_t) i]) });

        return 20.0 * std::log10 (peak);
    }

    /** Calls process (offset, length) for each block of the material. */
    template<typename Function>
    void forEachBlock (const Material& m, Function&& process)
    {
        // Example: 4800 frames (0.1 s) give nine blocks of 512 and a last one of 192. The default
        // 2,880,000 frames split into exactly 5625 full blocks.
        for (int start = 0; start < m.frames; start += blockSize)
            process (start, std::min (blockSize, m.frames - start));
    }

    //==============================================================================
    struct Contender
    {
        std::string name;
        std::function<void()> start;               // untimed: a fresh state before each run
        std::function<void (const Material&)> run; // timed: the whole material once
        // Fastest time in seconds for each material, indexed like the materials vector. main fills
        // it with infinity, so the first timing always replaces it.
        std::vector<double> bestSeconds;           // per material
    };

    // Times the engine alone, sample by sample in double, with the side chain set up per block.
    // The outputs land in a scratch pair and are never read. State sits in shared pointers, so
    // copies of the Contender and its lambdas all drive one engine.
    Contender levellerAlone()
    {
        auto engine = std::make_shared<LevelerEngine>();
        auto out = std::make_shared<std::vector<double>> (2 * blockSize);

        return { "leveller alone (LevelerEngine)",
                 [engine] {
                     // start sets the window length and then resets, so each timed run begins from
                     // a reset engine at this rate's window.
                     engine->windowLength = measuringWindowLength (sampleRate);
                     engine->reset();
                 },
                 [engine, out] (const Material& m) {
                     // The left and right outputs are the two halves of one 2 * blockSize vector,
                     // so a block of up to blockSize frames fits each half.
                     double* outLeft = out->data();
                     double* outRight = outLeft + blockSize;

                     forEachBlock (m, [&] (int start, int n) {
                         // The side-chain set-up the processor makes every block, normal mode.
                         SideChainSettings::applyTo (*engine, sampleRate, false, false);

                         for (int i = 0; i < n; ++i)
                             engine->processSample (m.left[(size_t) (start + i)], m.right[(size_t) (start + i)],
                                                    outLeft + i, outRight + i, sampleRate, defaultOutputGain, false, false);
                     });
                 },
                 {} };
    }

    // Times the full processor through processBlock in the chosen precision. start sets rate and
    // block size before prepareToPlay.
    template<typename SampleType>
    Contender processBlockRoute (const char* name)
    {
        auto processor = std::make_shared<CasmiraAudioProcessor>();
        auto buffer = std::make_shared<juce::AudioBuffer<SampleType>> (2, blockSize);

        return { name,
                 [processor] {
                     processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
                     processor->prepareToPlay (sampleRate, blockSize);
                 },
                 [processor, buffer] (const Material& m) {
                     juce::MidiBuffer midi;

                     forEachBlock (m, [&] (int start, int n) {
                         // avoidReallocating is set, so shrinking for the short last block and
                         // growing back to 512 on the next run reuse the first allocation. Content
                         // is not kept, since it is overwritten right after.
                         buffer->setSize (2, n, false, false, true);

                         // processBlock works in place, so the buffer is refilled from the
                         // material before every call.
                         for (int channel = 0; channel < 2; ++channel)
                             std::memcpy (buffer->getWritePointer (channel), m.channel<SampleType> (channel) + start,
                                          sizeof (SampleType) * (size_t) n);

                         processor->processBlock (*buffer, midi);
                     });
                 },
                 {} };
    }

    // Times the framework's chain on the plain material. The chain adds its own 20 dB of gain, so
    // it does not take the hot copies.
    template<typename SampleType>
    Contender stockChain (const char* name)
    {
        auto chain = std::make_shared<JuceStockChain<SampleType>>();
        auto block = std::make_shared<std::vector<SampleType>> (2 * blockSize);

        return { name,
                 [chain] { chain->prepare (sampleRate, blockSize); },
                 [chain, block] (const Material& m) {
                     SampleType* left = block->data();
                     SampleType* right = left + blockSize;

                     forEachBlock (m, [&] (int start, int n) {
                         // The copies go to scratch because the chain overwrites what it is given,
                         // and the material must stay the same for every contender.
                         std::memcpy (left, m.channel<SampleType> (0) + start, sizeof (SampleType) * (size_t) n);
                         std::memcpy (right, m.channel<SampleType> (1) + start, sizeof (SampleType) * (size_t) n);
                         chain->process (left, right, n);
                     });
                 },
                 {} };
    }

    //==============================================================================
    /** A plug-in binary loaded through the raw ABI, with the channel buffers it asks for. */
    template<typename SampleType>
    struct LoadedBinary
    {
        std::unique_ptr<RawVstPlugin> plugin;
        std::vector<std::vector<SampleType>> inputs, outputs;
        // Raw pointer arrays over the vectors above, in the form the ABI's process call takes.
        // They stay valid only while those vectors are not resized.
        std::vector<SampleType*> inputPointers, outputPointers;
    };

    /** Asks for plain stereo where a binary offers other channel counts (an ambisonic one, say). */
    void askForStereo (RawVstPlugin& plugin)
    {
        // The same arrangement is offered for input through the value argument and for output
        // through the pointer argument. The return value is ignored; the caller re-reads the
        // channel counts to see what the plug-in accepted.
        Vst2::VstSpeakerArrangement stereo {};
        stereo.type = Vst2::kSpeakerArrStereo;
        stereo.numChannels = 2;
        stereo.speakers[0].type = Vst2::kSpeakerL;
        stereo.speakers[1].type = Vst2::kSpeakerR;

        Vst2::VstSpeakerArrangement output = stereo;
        plugin.dispatch (Vst2::effSetSpeakerArrangement, 0, (Vst2::VstIntPtr) &stereo, &output);
    }

    /** Loads a binary; returns false with a note when it cannot be used. */
    template<typename SampleType>
    bool loadBinary (LoadedBinary<SampleType>& loaded, const std::string& path, std::string& note)
    {
        // A cheap existence test, so an absent file is reported as not installed rather than as a
        // load error.
        if (! std::ifstream (path).good())
        {
            note = "not installed (" + path + ")";
            return false;
        }

        std::string error;
        loaded.plugin = RawVstPlugin::load (path, error);

        if (loaded.plugin == nullptr)
        {
            note = "cannot load " + path + ": " + error;
            return false;
        }

        // Held by reference, so the counts read after askForStereo show whatever the plug-in now
        // reports.
        auto& effect = loaded.plugin->effect();

        if (effect.numInputs != 2 || effect.numOutputs != 2)
            askForStereo (*loaded.plugin);

        // Two inputs are needed for the two material channels, and at least one output to write
        // into. Anything less is dropped with a note.
        if (effect.numInputs < 2 || effect.numOutputs < 1)
        {
            note = "has " + std::to_string (effect.numInputs) + " inputs, not stereo";
            return false;
        }

        // Example: a 4-in/4-out plug-in that keeps its layout is still used, with this note.
        // Inputs 2 and 3 stay at the zeros they were created with, since only the first two are
        // refilled per block.
        if (effect.numInputs != 2 || effect.numOutputs != 2)
            note = "runs " + std::to_string (effect.numInputs) + " in / " + std::to_string (effect.numOutputs)
                   + " out; the material goes to the first two, the rest get silence";

        // Each channel gets blockSize zeroed frames, enough for any block forEachBlock hands out.
        loaded.inputs.assign ((size_t) effect.numInputs, std::vector<SampleType> (blockSize));
        loaded.outputs.assign ((size_t) effect.numOutputs, std::vector<SampleType> (blockSize));

        for (auto& channel : loaded.inputs)
            loaded.inputPointers.push_back (channel.data());

        for (auto& channel : loaded.outputs)
            loaded.outputPointers.push_back (channel.data());

        return true;
    }

    /** A binary through its ABI; `hot` feeds it the driven material. Null with a note when unusable. */
    template<typename SampleType>
    std::unique_ptr<Contender> binaryRoute (const std::string& name, const std::string& path, bool hot,
                                            std::vector<std::string>& notes)
    {
        // Shared, so the start and run lambdas and every copy of the Contender drive one loaded
        // instance.
        auto loaded = std::make_shared<LoadedBinary<SampleType>>();
        std::string note;

        const bool usable = loadBinary (*loaded, path, note);

        // A note is kept even for a usable binary, such as one that runs with more than two
        // channels.
        if (! note.empty())
            notes.push_back (name + ": " + note);

        if (! usable)
            return {};

        return std::make_unique<Contender> (Contender {
            name,
            [loaded] {
                // Stopping and restarting before each run begins every timed run from a restart at
                // this rate and block size. The last argument asks for double precision when
                // SampleType is double.
                loaded->plugin->stopProcessing();
                loaded->plugin->startProcessing (sampleRate, blockSize, std::is_same_v<SampleType, double>);
            },
            [loaded, hot] (const Material& m) {
                // hot only changes float routes. main passes true just for the system plug-ins,
                // which have no boost of their own.
                forEachBlock (m, [&] (int start, int n) {
                    for (int channel = 0; channel < 2; ++channel)
                        std::memcpy (loaded->inputPointers[(size_t) channel], m.channel<SampleType> (channel, hot) + start,
                                     sizeof (SampleType) * (size_t) n);

                    loaded->plugin->process (loaded->inputPointers.data(), loaded->outputPointers.data(), n);
                });
            },
            {} });
    }

    //==============================================================================
    double timeOnce (Contender& contender, const Material& m)
    {
        // The reset or restart happens outside the timed span, so only processing is counted.
        contender.start();
        const auto begin = std::chrono::steady_clock::now();
        contender.run (m);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        return elapsed.count();
    }

    // The first line of the kernel's load file, printed before and after the rounds to show how
    // busy the machine was. An unreadable file leaves the text empty.
    std::string loadAverage()
    {
        std::string text;
        std::getline (std::ifstream ("/proc/loadavg"), text);
        return text;
    }

    // Returns false, which main turns into the usage line, for an unknown flag or a flag with no
    // value after it. Example: --rounds abc gives 0 from atoi, raised to 1, and --seconds 0
    // becomes 0.1. A plain argument replaces the binary path, and the last one wins.
    bool parseOptions (int argc, char** argv, Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string argument = argv[i];
            const bool hasValue = i + 1 < argc;

            if (argument == "--rounds" && hasValue)
                options.rounds = std::max (1, std::atoi (argv[++i]));
            else if (argument == "--seconds" && hasValue)
                options.seconds = std::max (0.1, std::atof (argv[++i]));
            else if (argument == "--before" && hasValue)
                options.before = argv[++i];
            else if (argument.rfind ("--", 0) != 0)
                options.binary = argument;
            else
                return false;
        }

        return true;
    }
}
} // namespace casmira::bench

int main (int argc, char** argv)
{
    using namespace casmira::bench;

    // Nothing here draws. Framework-built plug-ins fall back to display :0 when DISPLAY is empty
    // and would tie the run to whatever X server lives there, and end it when that one goes.
    setenv ("DISPLAY", "no-display", 1);

    Options options;

    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr, "usage: bench [--rounds N (5)] [--seconds S (60)] [--before older/Casmira.so] [path/to/Casmira.so]\n");
        return 2;
    }

    // Truncated to whole frames. The default 60 s gives 2,880,000.
    const int frames = (int) (options.seconds * sampleRate);
    std::vector<Material> materials;
    // Two levels 15 dB apart, both timed in every round.
    materials.push_back (makeMaterial (-30.0, frames));
    materials.push_back (makeMaterial (-45.0, frames));

    std::vector<std::string> notes;
    std::vector<Contender> contenders;
    contenders.push_back (levellerAlone());
    contenders.push_back (processBlockRoute<double> ("processBlock, double"));
    contenders.push_back (processBlockRoute<float> ("processBlock, float"));

    // Unusable binaries come back null and are left out. Their reason is already in notes.
    const auto addBinary = [&] (std::unique_ptr<Contender> contender) {
        if (contender != nullptr)
            contenders.push_back (std::move (*contender));
    };

    addBinary (binaryRoute<double> ("Casmira.so, double", options.binary, false, notes));
    addBinary (binaryRoute<float> ("Casmira.so, float", options.binary, false, notes));

    if (! options.before.empty())
    {
        addBinary (binaryRoute<double> ("Casmira.so before, double", options.before, false, notes));
        addBinary (binaryRoute<float> ("Casmira.so before, float", options.before, false, notes));
    }

    // Materials hold both float and double copies, so both precisions of the chain run on the same
    // signal.
    contenders.push_back (stockChain<float> ("JUCE dsp Gain>Compressor>Limiter, float"));
    contenders.push_back (stockChain<double> ("JUCE dsp Gain>Compressor>Limiter, double"));
    // Paths where the system packages install these. A missing one only adds a note.
    addBinary (binaryRoute<float> ("LSP stereo limiter", "/usr/lib/vst/lsp-plugins/limiter-stereo.so", true, notes));
    addBinary (binaryRoute<float> ("LSP stereo compressor", "/usr/lib/vst/lsp-plugins/compressor-stereo.so", true, notes));
    addBinary (binaryRoute<float> ("IEM OmniCompressor",
                                   "/usr/lib/x86_64-linux-gnu/iem-plugin-suite/vst/libOmniCompressor.so", true, notes));

    std::printf ("%.4g s of 48 kHz stereo speech-like bursts, %d-frame blocks, %d interleaved rounds, fastest kept\n",
                 options.seconds, blockSize, options.rounds);
    std::printf ("binaries through the raw VST2 ABI; the other plug-ins get the material %+.0f dB, "
                 "their own settings as installed\n",
                 peerDriveDb);
    std::printf ("load average before: %s\n", loadAverage().c_str());

    for (const auto& note : notes)
        std::printf ("note: %s\n", note.c_str());

    // Infinity, so the first timing of each contender on each material always wins the min.
    for (auto& contender : contenders)
        contender.bestSeconds.assign (materials.size(), std::numeric_limits<double>::infinity());

    // For each material, a round runs every contender once, starting at an index rotated by the
    // round number. Example: with 10 contenders, round 3 runs contenders 3 to 9 and then 0 to 2,
    // so no contender is always first or last.
    for (int round = 0; round < options.rounds; ++round)
        for (size_t k = 0; k < materials.size(); ++k)
            for (size_t i = 0; i < contenders.size(); ++i)
            {
                auto& contender = contenders[(i + (size_t) round) % contenders.size()];
                contender.bestSeconds[k] = std::min (contender.bestSeconds[k], timeOnce (contender, materials[k]));
            }

    std::printf ("load average after:  %s\n", loadAverage().c_str());

    // The current binary's float route is the yardstick for the last column. If that binary did
    // not load, the column is left out.
    const Contender* reference = nullptr;

    for (const auto& contender : contenders)
        if (contender.name == "Casmira.so, float")
            reference = &contender;

    for (size_t k = 0; k < materials.size(); ++k)
    {
        const auto& m = materials[k];
        std::printf ("\n%.0f dBFS RMS (peak %.1f dBFS)\n", m.rmsDb, peakDb (m));
        std::printf ("  %-42s %10s %12s %16s\n", "contender", "ns/frame", "x real time", "Casmira.so float");
        std::printf ("  %-42s %10s %12s %16s\n", "", "", "", "cost / this");

        for (const auto& contender : contenders)
        {
            const double seconds = contender.bestSeconds[k];
            // Example: 0.3 s for 60 s of material is 0.3e9 / 2,880,000 ≈ 104.2 ns per frame and
            // 200 times real time.
            std::printf ("  %-42s %10.1f %12.0f", contender.name.c_str(), seconds * 1.0e9 / m.frames,
                         options.seconds / seconds);

            // The reference's time over this contender's time. 2.00 means this one took half as
            // long as the reference, and 0.50 means twice as long.
            if (reference != nullptr)
                std::printf (" %16.2f", reference->bestSeconds[k] / seconds);

            std::printf ("\n");
        }
    }

    return 0;
}
