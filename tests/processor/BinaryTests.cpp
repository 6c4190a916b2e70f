// The built plug-in binary, driven through its C ABI, must produce exactly what the processor
// produces in-process: the format layer adds nothing and loses nothing.

#include "ProcessorFixture.h"
#include "RawVstPlugin.h"

#include <gtest/gtest.h>

namespace casmira::test
{

namespace
{
    // Loads the built binary afresh, sets parameter indices 1 and 2, which are the level and vocal
    // mode in the processor's parameter list, then feeds the signal in blocks of blockSize and
    // widens each output sample back to double.
    template<typename SampleType>
    std::vector<std::vector<double>> renderThroughBinary (const StereoSignal& signal, double sampleRate,
                                                          int blockSize, float level, float vocal)
    {
        std::string error;
        auto plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error);
        // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions
        // returning void; an empty result then fails the size check in the caller.
        EXPECT_NE (plugin, nullptr) << error;

        if (plugin == nullptr)
            return {};

        plugin->setParameter (1, level);
        plugin->setParameter (2, vocal);
        // The last argument selects the double-precision route exactly when SampleType is double.
        plugin->startProcessing (sampleRate, blockSize, std::is_same_v<SampleType, double>);

        std::vector<std::vector<double>> output (2, std::vector<double> ((size_t) signal.size()));
        std::vector<SampleType> inL ((size_t) blockSize), inR ((size_t) blockSize), outL ((size_t) blockSize), outR ((size_t) blockSize);
        SampleType* inputs[] = { inL.data(), inR.data() };
        SampleType* outputs[] = { outL.data(), outR.data() };

        for (int start = 0; start < signal.size(); start += blockSize)
        {
            // The final block may be shorter: at 96000 Hz with 1024-sample blocks, 93 full blocks
            // cover 95232 samples and the last one holds 768.
            const auto n = std::min (blockSize, signal.size() - start);

            for (int i = 0; i < n; ++i)
            {
                inL[(size_t) i] = (SampleType) signal.left[(size_t) (start + i)];
                inR[(size_t) i] = (SampleType) signal.right[(size_t) (start + i)];
            }

            plugin->process (inputs, outputs, n);

            for (int i = 0; i < n; ++i)
            {
                output[0][(size_t) (start + i)] = (double) outL[(size_t) i];
                output[1][(size_t) (start + i)] = (double) outR[(size_t) i];
            }
        }

        return output;
    }

    template<typename SampleType>
    void expectBinaryMatchesProcessor (double sampleRate, int blockSize, float level, float vocal)
    {
        const auto signal = StereoSignal::speech (sampleRate, (int) sampleRate, 0.03);
        const auto fromBinary = renderThroughBinary<SampleType> (signal, sampleRate, blockSize, level, vocal);
        ASSERT_EQ (fromBinary.size(), 2u);

        // The in-process run receives the same input already narrowed to SampleType, so both sides
        // start from identical samples; otherwise the float cases would compare outputs of
        // different inputs.
        auto expected = signal;
        for (auto* channel : { &expected.left, &expected.right })
            for (auto& x : *channel)
                x = (double) (SampleType) x;

        PreparedProcessor processor (sampleRate, blockSize);
        processor->levelParameter->setValueNotifyingHost (level);
        processor->vocalModeParameter->setValueNotifyingHost (vocal);
        // Processes the narrowed copy in place, in blocks of the same size the binary was driven
        // with.
        processor.run<SampleType> ({ &expected.left, &expected.right }, blockSize);

        for (size_t i = 0; i < expected.left.size(); ++i)
        {
            // Exact equality, not a tolerance: any sample the format layer changes fails the test.
            ASSERT_EQ (fromBinary[0][i], expected.left[i]) << "left, sample " << i;
            ASSERT_EQ (fromBinary[1][i], expected.right[i]) << "right, sample " << i;
        }
    }
}

TEST (Binary, DoublePrecisionMatchesTheProcessorSampleForSample)
{
    expectBinaryMatchesProcessor<double> (48000.0, 512, 0.5f, 0.0f);
    expectBinaryMatchesProcessor<double> (44100.0, 100, 0.8f, 1.0f);
}

TEST (Binary, SinglePrecisionMatchesTheProcessorSampleForSample)
{
    expectBinaryMatchesProcessor<float> (48000.0, 256, 0.25f, 1.0f);
    expectBinaryMatchesProcessor<float> (96000.0, 1024, 1.0f, 0.0f);
}

} // namespace casmira::test
