// The host's bypass, through the binary's C ABI: the audio passes untouched and the leveller
// stays where it was, so after the bypass it continues as if the bypassed audio never came.

#include "RawVstPlugin.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casmira::test
{

namespace
{
    // Each stretch is fed in blocks of 512 at 48 kHz; the one-second quiet stretches are 48000
    // samples, which makes 93 full blocks and a last one of 384.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct Stereo
    {
        std::vector<double> left, right;
    };

    /** Quiet speech before and after the bypass, a loud steady tone during it: had the leveller
        run on the tone, it would start the last stretch from another state.
    */
    Stereo stretch (int index)
    {
        const auto length = (int) sampleRate;

        // The middle stretch is a quarter second (12000 samples) of two tones at 0.5 and 0.4. That
        // is ten and eight times the speech level of 0.05, and it makes 23 full blocks and one of
        // 224.
        if (index == 1)
            return { sine (sampleRate, length / 4, 440.0, 0.5), sine (sampleRate, length / 4, 660.0, 0.4) };

        // Every instance gets the same arguments for the same index, so the three runs can be
        // compared sample for sample.
        return { speechLike (sampleRate, length, 0.05, 5 + (std::uint32_t) index),
                 speechLike (sampleRate, length, 0.05, 9 + (std::uint32_t) index) };
    }

    template<typename SampleType>
    class Instance
    {
    public:
        Instance()
        {
            std::string error;
            // A failed load is recorded as a test failure with the loader's message, and the
            // instance is left empty so that loaded() reports it.
            plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error);
            EXPECT_NE (plugin, nullptr) << error;

            // The last argument asks for double precision exactly when SampleType is double, so
            // each precision gets its own instances and processing call.
            if (plugin != nullptr)
                plugin->startProcessing (sampleRate, blockSize, std::is_same_v<SampleType, double>);
        }

        bool loaded() const { return plugin != nullptr; }
        // Gives direct access for dispatch calls; only valid after loaded() has returned true.
        RawVstPlugin& operator*() { return *plugin; }

        Stereo process (const Stereo& input)
        {
            Stereo output { std::vector<double> (input.left.size()), std::vector<double> (input.right.size()) };
            // Scratch blocks in the host's sample type; the pointer arrays below stay valid
            // because these vectors are never resized.
            std::vector<SampleType> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
            SampleType* inputs[] = { inL.data(), inR.data() };
            SampleType* outputs[] = { outL.data(), outR.data() };

            for (size_t start = 0; start < input.left.size(); start += blockSize)
            {
                // The last block of a stretch is shorter, for example 224 samples for the middle
                // stretch; only the first n samples of the scratch blocks are sent and read back.
                const auto n = std::min ((size_t) blockSize, input.left.size() - start);

                for (size_t i = 0; i < n; ++i)
                {
                    // For float this cast rounds each sample, which is why the expected bypassed
                    // audio goes through asDelivered.
                    inL[i] = (SampleType) input.left[start + i];
                    inR[i] = (SampleType) input.right[start + i];
                }

                plugin->process (inputs, outputs, (int) n);

                for (size_t i = 0; i < n; ++i)
                {
                    output.left[start + i] = (double) outL[i];
                    output.right[start + i] = (double) outR[i];
                }
            }

            return output;
        }

    private:
        std::unique_ptr<RawVstPlugin> plugin;
    };

    // Rounds each sample through float for single-precision runs, giving exactly what the plug-in
    // received and must hand back unchanged while bypassed.
    Stereo asDelivered (Stereo signal, bool singlePrecision)
    {
        if (singlePrecision)
            for (auto* channel : { &signal.left, &signal.right })
                for (auto& x : *channel)
                    x = (double) (float) x;

        return signal;
    }

    template<typename SampleType>
    void expectBypassPassesAudioAndFreezesTheLeveller()
    {
        const bool single = std::is_same_v<SampleType, float>;
        // All three hear the first and last stretches. In the middle, bypassed is bypassed,
        // skipping hears nothing and continuous processes it normally.
        Instance<SampleType> bypassed, skipping, continuous;
        ASSERT_TRUE (bypassed.loaded() && skipping.loaded() && continuous.loaded());

        bypassed.process (stretch (0));
        skipping.process (stretch (0));
        continuous.process (stretch (0));

        // The bypass request must be acknowledged with 1.
        EXPECT_EQ ((*bypassed).dispatch (Vst2::effSetBypass, 0, 1), 1);
        const auto passed = bypassed.process (stretch (1));
        const auto expected = asDelivered (stretch (1), single);
        EXPECT_EQ (passed.left, expected.left) << "bypassed audio passes untouched";
        EXPECT_EQ (passed.right, expected.right);

        // The bypass is lifted before the last stretch, so bypassed processes it normally.
        continuous.process (stretch (1));
        (*bypassed).dispatch (Vst2::effSetBypass, 0, 0);

        const auto afterBypass = bypassed.process (stretch (2));
        const auto withoutTheMiddle = skipping.process (stretch (2));
        const auto withTheMiddle = continuous.process (stretch (2));

        // Matching the instance that never heard the middle shows that the bypass left the
        // leveller's state as it was.
        EXPECT_EQ (afterBypass.left, withoutTheMiddle.left) << "the leveller did not run while bypassed";
        EXPECT_EQ (afterBypass.right, withoutTheMiddle.right);
        // Without this difference, the check above would also pass if the leveller ignored the
        // tone entirely.
        EXPECT_NE (withTheMiddle.left, withoutTheMiddle.left) << "the middle stretch would have moved the leveller";
        // Output equal to the delivered input here would mean the audio was still passing straight
        // through.
        EXPECT_NE (afterBypass.left, asDelivered (stretch (2), single).left) << "processing resumed";
    }
}

TEST (HostBypass, DoublePrecisionPassesAudioAndFreezesTheLeveller)
{
    expectBypassPassesAudioAndFreezesTheLeveller<double>();
}

TEST (HostBypass, SinglePrecisionPassesAudioAndFreezesTheLeveller)
{
    expectBypassPassesAudioAndFreezesTheLeveller<float>();
}

} // namespace casmira::test
