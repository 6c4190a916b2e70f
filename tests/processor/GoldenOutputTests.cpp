// Every output bit of both precision routes, pinned over scenarios chosen to reach the corners of
// the leveller: hostile samples, full scale, mode, level, enable and layout switches, odd blocks.
// The hashes were recorded from the engine as released; optimisations must keep them unchanged.
// Run with CASMIRA_PRINT_GOLDEN=1 to print the table as it stands.

#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace casmira::test
{

namespace
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    /** FNV-1a over raw bytes: any changed bit of any sample changes the hash. */
    struct Fnv1a
    {
        // Starts from the 64-bit FNV offset basis.
        std::uint64_t value = 14695981039346656037ull;

        void add (const void* data, size_t size)
        {
            const auto* bytes = static_cast<const unsigned char*> (data);

            // XOR each byte in, then multiply by the 64-bit FNV prime, wrapping modulo 2^64.
            for (size_t i = 0; i < size; ++i)
                value = (value ^ bytes[i]) * 1099511628211ull;
        }

        // Hashes the scalar's object representation, so for a double every bit counts, including
        // the sign of zero.
        template<typename T>
        void add (T scalar)
        {
            add (&scalar, sizeof (scalar));
        }
    };

    struct Material
    {
        std::vector<double> left, right;
    };

    /** What the host does before a block: automation, mode, enable, re-preparing. */
    using Automation = std::function<void (CasmiraAudioProcessor&, int blockIndex)>;

    struct Scenario
    {
        const char* name;
        double sampleRate;
        std::vector<int> blockSizes; // cycled
        std::function<Material()> material;
        Automation automation;                          // may be empty
        std::function<bool (int blockIndex)> monoBlock; // a one-channel buffer for this block
        std::uint64_t doubleHash, floatHash;
        std::uint64_t doubleHashOn32BitX86; // its libm rounds a few results the other way
    };

    Material speech (double sampleRate, double seconds, double peak)
    {
        // Truncated toward zero: 4.0 s at 48 kHz gives 192000 samples per channel.
        const auto n = (int) (sampleRate * seconds);
        return { speechLike (sampleRate, n, peak, 5), speechLike (sampleRate, n, peak, 9) };
    }

    /** Speech with hostile and extreme samples dropped in at fixed places. */
    Material speechWithHostileSamples()
    {
        auto m = speech (48000.0, 2.0, 0.3);
        // The right channel receives each value negated, so both signs of every special reach both
        // channels.
        const double specials[] = { notANumber, infinity, -infinity, DBL_MIN / 4.0, -DBL_MIN, DBL_MIN,
                                    1.0, -1.0, 1.0e5, -1.0e5, 4.0, FLT_MIN / 8.0, 0.0, -0.0 };
        // 14 specials over 40 rounds place 560 values per channel; the step of 331 and the modulo
        // spread them over the 96000 samples, wrapping round several times.
        size_t position = 1000;

        for (int round = 0; round < 40; ++round)
        {
            for (auto special : specials)
            {
                m.left[position % m.left.size()] = special;
                // The right channel's index (position * 7 + 13) wraps far faster than the left's,
                // so the two channels are hit at different places.
                m.right[(position * 7 + 13) % m.right.size()] = -special;
                position += 331;
            }
        }

        // A stretch of NaN on one channel only, then on both.
        for (size_t i = 40000; i < 40600; ++i)
            m.left[i] = notANumber;

        // Samples 60000 to 60099 are positive infinity on both channels at once.
        for (size_t i = 60000; i < 60100; ++i)
            m.left[i] = m.right[i] = infinity;

        return m;
    }

    /** Bursts far beyond full scale, each followed by speech the leveller must treat as if the
        burst had never been.
    */
    Material burstsThenSpeech()
    {
        // Six seconds at 48 kHz, 288000 samples, of speech peaking at only 0.02.
        auto m = speech (48000.0, 6.0, 0.02);
        const double amplitudes[] = { 1.0e10, 1.0e30, DBL_MAX, 1.0e300 };

        // Four bursts of 4800 samples (0.1 s) each, starting every 72000 samples (1.5 s): at 0,
        // 72000, 144000 and 216000, all inside the material.
        for (size_t b = 0; b < 4; ++b)
        {
            for (size_t i = 0; i < 4800; ++i)
            {
                // Sign flips every 24 samples, a 48-sample period, so a 1 kHz square at 48 kHz.
                const auto x = ((i / 24) % 2 == 0 ? 1.0 : -1.0) * amplitudes[b];
                m.left[b * 72000 + i] = x;
                // The right channel carries the burst only for even b (1e10 and DBL_MAX) and is
                // silent for odd b, so one-channel bursts are covered too.
                m.right[b * 72000 + i] = b % 2 == 0 ? x : 0.0;
            }
        }

        return m;
    }

    /** Full-scale and over-full-scale square waves, silence, and a quiet tone after them. */
    Material fullScaleThenQuiet()
    {
        const double fs = 48000.0;
        Material m;
        // 120000 samples, 2.5 s at 48 kHz, zero wherever the loops below write nothing.
        m.left.assign (120000, 0.0);
        m.right.assign (120000, 0.0);

        for (size_t i = 0; i < 24000; ++i)
        {
            // Sign flips every 40 samples, an 80-sample period: 600 Hz, exactly full scale on the
            // left and twice full scale on the right for the first half second.
            const double square = ((i / 40) % 2 == 0) ? 1.0 : -1.0;
            m.left[i] = square;
            m.right[i] = 2.0 * square;
        }

        // From 0.5 s to 0.75 s a 440 Hz sine at amplitude 1e5, +100 dBFS, on both channels;
        // samples 36000 to 71999 then stay silent.
        for (size_t i = 24000; i < 36000; ++i)
            m.left[i] = m.right[i] = 1.0e5 * std::sin (6.283185307179586 * 440.0 * (double) i / fs);

        for (size_t i = 72000; i < 120000; ++i)
        {
            // The last second is quiet tones: 1 kHz at 0.001 (-60 dBFS) on the left, 700 Hz at
            // 0.0005 on the right.
            m.left[i] = 0.001 * std::sin (6.283185307179586 * 1000.0 * (double) i / fs);
            m.right[i] = 0.0005 * std::sin (6.283185307179586 * 700.0 * (double) i / fs);
        }

        return m;
    }

    /** Material hovering around the presence threshold, so presence rises and falls often. */
    Material nearThreshold (double sampleRate)
    {
        auto m = speech (sampleRate, 3.0, 0.02);

        // A quarter of the amplitude, about 12 dB below the left, so the two channels sit at
        // different distances from the threshold.
        for (size_t i = 0; i < m.right.size(); ++i)
            m.right[i] *= 0.25;

        return m;
    }

    //==============================================================================
    template<typename SampleType>
    std::uint64_t render (const Scenario& scenario)
    {
        // Always prepared for 512 whatever the scenario's sizes, so the 1000-, 1024-, 2048- and
        // 4096-sample blocks exercise blocks longer than prepared.
        PreparedProcessor processor (scenario.sampleRate, 512);
        const auto material = scenario.material();
        const auto total = (int) material.left.size();
        juce::MidiBuffer midi;
        Fnv1a hash;

        int blockIndex = 0;

        // Advances by the clipped length, so the final block may be shorter than the size the
        // cycle gives it.
        for (int start = 0; start < total; ++blockIndex)
        {
            // Sizes cycle by block index: with { 1, 17, 511, 4096, 3, 128 }, block 6 is again a
            // single sample.
            const auto size = scenario.blockSizes[(size_t) blockIndex % scenario.blockSizes.size()];
            const auto length = std::min (size, total - start);
            // An empty monoBlock function means every block is stereo.
            const auto mono = scenario.monoBlock && scenario.monoBlock (blockIndex);
            const auto numChannels = mono ? 1 : 2;

            // Automation runs before the block is built, as a host changing parameters between
            // blocks would.
            if (scenario.automation)
                scenario.automation (*processor.processor, blockIndex);

            // A fresh buffer per block, one channel when mono; mono blocks carry only the left
            // material.
            juce::AudioBuffer<SampleType> block (numChannels, length);

            for (int i = 0; i < length; ++i)
            {
                block.setSample (0, i, (SampleType) material.left[(size_t) (start + i)]);

                if (! mono)
                    block.setSample (1, i, (SampleType) material.right[(size_t) (start + i)]);
            }

            processor->processBlock (block, midi);

            // Hashes only the channels present, as raw SampleType bytes, so the two routes
            // necessarily produce different hashes.
            for (int c = 0; c < numChannels; ++c)
                hash.add (block.getReadPointer (c), sizeof (SampleType) * (size_t) length);

            // The meter values after each block are hashed too, so a change in metering alone also
            // changes the hash.
            hash.add (processor->meterLevelLeft.load());
            hash.add (processor->meterLevelRight.load());
            start += length;
        }

        return hash.value;
    }

    // Setters for the three parameters, used by the scenario automation below; the switches are
    // sent as 1 or 0.
    void setLevel (CasmiraAudioProcessor& p, float value) { p.levelParameter->setValueNotifyingHost (value); }
    void setVocal (CasmiraAudioProcessor& p, bool on) { p.vocalModeParameter->setValueNotifyingHost (on ? 1.0f : 0.0f); }
    void setEnable (CasmiraAudioProcessor& p, bool on) { p.enableParameter->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    std::vector<Scenario> scenarios()
    {
        // Each row fills Scenario's members in declaration order: name, rate, block sizes,
        // material, automation, mono choice, then the expected double, float and 32-bit x86 double
        // hashes.
        return {
            { "speech, defaults, 512-frame blocks", 48000.0, { 512 }, [] { return speech (48000.0, 4.0, 0.3); }, {}, {}, 0x2996cb0439d60717ull, 0xa209982b3e683710ull, 0xe3646cedb4705c12ull },

            { "quiet speech near the threshold, 44.1 kHz, 64-frame blocks", 44100.0, { 64 }, [] { return nearThreshold (44100.0); }, {}, {}, 0xbf21c15b4c0e778aull, 0x2dcf4b1d4c3fc771ull, 0x47b9de76f38724d8ull },

            { "vocal mode and level switched while odd blocks run", 48000.0, { 1, 17, 511, 4096, 3, 128 }, [] { return speech (48000.0, 3.0, 0.5); }, [] (CasmiraAudioProcessor& p, int block) {
                  // Vocal mode flips every 7 blocks.
                  setVocal (p, (block / 7) % 2 == 1);
                  // Level walks through (block * 37) mod 1001 thousandths: block 30 gives 1110 mod
                  // 1001 = 109, a level of 0.109, so nearly every block gets a new value.
                  setLevel (p, (float) ((block * 37) % 1001) / 1000.0f); }, {}, 0x1f6666d13717d53full, 0xd462cb497ee56c40ull, 0x15221679bc1ce15bull },

            { "hostile samples: NaN, infinities, subnormals, full scale, +100 dBFS", 48000.0, { 480, 7, 1024 }, [] { return speechWithHostileSamples(); }, [] (CasmiraAudioProcessor& p, int block) { setVocal (p, block % 11 == 5); }, {}, 0x9ee0e4e136bf21f6ull, 0x894c151fecfa0ce6ull, 0x919435d2f086fec1ull },

            { "full-scale squares, +100 dBFS tone, silence, quiet tone", 48000.0, { 256 }, [] { return fullScaleThenQuiet(); }, [] (CasmiraAudioProcessor& p, int block) { setLevel (p, block < 200 ? 1.0f : 0.5f); }, {}, 0x70a4f99a1a57d437ull, 0x15f4ac08caa9be70ull, 0x3765f6d0c2a0cd25ull },

            { "bursts far beyond full scale, then quiet speech", 48000.0, { 512, 31 }, [] { return burstsThenSpeech(); }, {}, {}, 0x49ba6b41dfdd399bull, 0xb3da242453123c73ull, 0x2f83237032d6c23full },

            { "processing switched off and on", 48000.0, { 333 }, [] { return speech (48000.0, 2.0, 0.2); }, [] (CasmiraAudioProcessor& p, int block) { setEnable (p, block % 5 != 2); }, {}, 0x7f74ccca07ccf9daull, 0x18fe88ee0feb6727ull, 0xd3cc2dc1553668b2ull },

            { "mono and stereo blocks alternating", 48000.0, { 500, 13 }, [] { return speech (48000.0, 2.0, 0.25); }, {}, [] (int block) { return (block / 3) % 2 == 0; }, 0x55ad069696a5bb4bull, 0x7477f69ee04e5619ull, 0x2981640f65a4edccull },

            { "prepared again while audio runs, 96 kHz", 96000.0, { 1000 }, [] { return speech (96000.0, 2.0, 0.3); }, [] (CasmiraAudioProcessor& p, int block) {
                  // Blocks 39, 79, 119 and so on re-prepare at the same rate and size from within
                  // the automation, just before that block is processed.
                  if (block % 40 == 39)
                      p.prepareToPlay (96000.0, 1000); }, {}, 0xe6fca92931656667ull, 0xb694a659ffff2721ull, 0x58951d78010afb16ull },

            { "8 kHz, 100-frame blocks", 8000.0, { 100 }, [] { return speech (8000.0, 4.0, 0.3); }, {}, {}, 0x45fb7a8fa9de1ad6ull, 0xebd2c4b761aae9e6ull, 0x12b279aec8a64ddbull },

            { "192 kHz, vocal mode", 192000.0, { 2048 }, [] { return speech (192000.0, 1.0, 0.1); }, [] (CasmiraAudioProcessor& p, int) { setVocal (p, true); }, {}, 0x1ca908c5e94891bdull, 0x72215fda0cc07492ull, 0x5235ac16e94a4365ull },
        };
    }

    bool printing()
    {
        const auto* flag = std::getenv ("CASMIRA_PRINT_GOLDEN");
        // Only the exact value "1" turns printing on.
        return flag != nullptr && std::strcmp (flag, "1") == 0;
    }
}

TEST (GoldenOutput, EveryOutputBitOfBothRoutesIsUnchanged)
{
    // render builds its own PreparedProcessor, so the two routes and every scenario start from a
    // freshly prepared processor.
    for (const auto& scenario : scenarios())
    {
        const auto doubleHash = render<double> (scenario);
        const auto floatHash = render<float> (scenario);

        // Printed before the checks, so a failing run still shows the hashes it produced.
        if (printing())
            std::printf ("%s\n    0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull\n", scenario.name, doubleHash, floatHash);

#if defined(__i386__)
        // 32-bit x86 builds compare the double route against their own column; the float route has
        // one expected hash everywhere.
        const auto expectedDoubleHash = scenario.doubleHashOn32BitX86;
#else
        const auto expectedDoubleHash = scenario.doubleHash;
#endif

        // EXPECT rather than ASSERT, so every scenario is rendered and reported even after one
        // fails.
        EXPECT_EQ (doubleHash, expectedDoubleHash) << scenario.name << " (double route)";
        EXPECT_EQ (floatHash, scenario.floatHash) << scenario.name << " (float route)";
    }
}

} // namespace casmira::test
