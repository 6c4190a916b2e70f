// Processes 60 s of stereo speech-like material in 512-sample blocks through the bare leveller,
// through processBlock on both routes and through the built binary, at several sample rates,
// and prints each as a multiple of real time and as nanoseconds per stereo frame.
//
//   bench [path/to/Casmira.so]

#include "processor/CasmiraAudioProcessor.h"
#include "engine/LevelerEngine.h"
#include "processor/MeasuringWindow.h"
#include "RawVstPlugin.h"
#include "TestSignals.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    constexpr int blockSize = 512;
    constexpr double seconds = 60.0;

    struct Material
    {
        double sampleRate;
        int frames;
        std::vector<double> left, right;
    };

    /** Best of three runs, in seconds of wall time. */
    double timeBestOfThree (const std::function<void()>& run)
    {
        double best = 1.0e30;

        for (int i = 0; i < 3; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            run();
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            best = std::min (best, elapsed.count());
        }

        return best;
    }

    void report (const char* what, const Material& m, double wallSeconds)
    {
        std::printf ("  %-28s %9.1f x real time  %8.1f ns/frame\n", what,
                     seconds / wallSeconds, wallSeconds * 1.0e9 / m.frames);
    }

    double benchEngine (const Material& m)
    {
        std::vector<double> left (blockSize), right (blockSize);
        const double q = (double) 0.7071068f;

        return timeBestOfThree ([&]
        {
            LevelerEngine engine;
            engine.windowLength = measuringWindowLength (m.sampleRate);
            engine.reset();

            for (int start = 0; start < m.frames; start += blockSize)
            {
                for (int stage = 0; stage < 2; ++stage)
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        engine.setLowPass (9000.0, q, m.sampleRate, stage, channel);
                        engine.setHighPass (200.0, q, m.sampleRate, stage + 2, channel);
                    }

                const auto n = std::min (blockSize, m.frames - start);
                std::copy_n (m.left.begin() + start, n, left.begin());
                std::copy_n (m.right.begin() + start, n, right.begin());

                for (int i = 0; i < n; ++i)
                    engine.processSample (left[(size_t) i], right[(size_t) i], &left[(size_t) i], &right[(size_t) i],
                                          m.sampleRate, 0.5956621435290104, false, false);
            }
        });
    }

    template <typename SampleType>
    double benchProcessor (const Material& m)
    {
        juce::AudioBuffer<SampleType> block (2, blockSize);
        juce::MidiBuffer midi;

        return timeBestOfThree ([&]
        {
            CasmiraAudioProcessor processor;
            processor.setRateAndBufferSizeDetails (m.sampleRate, blockSize);
            processor.prepareToPlay (m.sampleRate, blockSize);

            for (int start = 0; start < m.frames; start += blockSize)
            {
                const auto n = std::min (blockSize, m.frames - start);
                block.setSize (2, n, false, false, true);

                for (int i = 0; i < n; ++i)
                {
                    block.setSample (0, i, (SampleType) m.left[(size_t) (start + i)]);
                    block.setSample (1, i, (SampleType) m.right[(size_t) (start + i)]);
                }

                processor.processBlock (block, midi);
            }
        });
    }

    template <typename SampleType>
    double benchBinary (const Material& m, const char* path)
    {
        std::vector<SampleType> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
        SampleType* inputs[] = { inL.data(), inR.data() };
        SampleType* outputs[] = { outL.data(), outR.data() };

        std::string error;
        auto plugin = RawVstPlugin::load (path, error);

        if (plugin == nullptr)
        {
            std::printf ("  cannot load %s: %s\n", path, error.c_str());
            return -1.0;
        }

        return timeBestOfThree ([&]
        {
            plugin->startProcessing (m.sampleRate, blockSize, sizeof (SampleType) == sizeof (double));

            for (int start = 0; start < m.frames; start += blockSize)
            {
                const auto n = std::min (blockSize, m.frames - start);

                for (int i = 0; i < n; ++i)
                {
                    inL[(size_t) i] = (SampleType) m.left[(size_t) (start + i)];
                    inR[(size_t) i] = (SampleType) m.right[(size_t) (start + i)];
                }

                plugin->process (inputs, outputs, n);
            }

            plugin->stopProcessing();
        });
    }
}

int main (int argc, char** argv)
{
    const char* binary = argc > 1 ? argv[1] : CASMIRA_PLUGIN_BINARY;
    std::printf ("60 s of stereo speech-like material, %d-sample blocks, best of 3\n", blockSize);

    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Material m { sampleRate, (int) (sampleRate * seconds), {}, {} };
        m.left = testsignals::speechLike (sampleRate, m.frames, 0.03, 1);
        m.right = testsignals::speechLike (sampleRate, m.frames, 0.03, 2);

        std::printf ("%.1f kHz (window %d samples)\n", sampleRate / 1000.0, measuringWindowLength (sampleRate));

        const auto engine = benchEngine (m);
        const auto doubles = benchProcessor<double> (m);
        const auto floats = benchProcessor<float> (m);
        report ("leveller alone", m, engine);
        report ("processBlock, double", m, doubles);
        report ("processBlock, float", m, floats);

        const auto binaryDoubles = benchBinary<double> (m, binary);
        const auto binaryFloats = benchBinary<float> (m, binary);
        if (binaryDoubles > 0) report ("Casmira.so, double", m, binaryDoubles);
        if (binaryFloats > 0) report ("Casmira.so, float", m, binaryFloats);

        std::printf ("  processBlock / leveller: double %.3f, float %.3f\n", doubles / engine, floats / engine);
    }

    return 0;
}
