/*
 * Shared helpers for the processor tests: StereoSignal builds two-channel speech-like material,
 * ReferenceLeveller drives a LevelerEngine sample by sample with the measuring window and
 * side-chain filters the processor is expected to use, and PreparedProcessor owns a prepared
 * CasmiraAudioProcessor and pushes vectors of doubles through processBlock. Tests compare the
 * processor's output with the reference's bit for bit. Both run helpers work in place on the
 * caller's vectors.
 */
#pragma once

#include "processor/CasmiraAudioProcessor.h"
#include "engine/LevelerEngine.h"
#include "processor/MeasuringWindow.h"
#include "processor/SideChainSettings.h"
#include "TestSignals.h"

#include <cmath>
#include <memory>
#include <vector>

namespace casmira::test
{

/** Stereo test material: two independent speech-like channels. */
struct StereoSignal
{
    std::vector<double> left, right;

    static StereoSignal speech (double sampleRate, int numSamples, double peak)
    {
        // The same arguments always give the same pair; the two channels differ only in
        // speechLike's last argument.
        return { speechLike (sampleRate, numSamples, peak, 11),
                 speechLike (sampleRate, numSamples, peak, 23) };
    }

    int size() const { return (int) left.size(); }
};

/** What the processor must produce: the leveller driven directly with the documented calls. */
struct ReferenceLeveller
{
    LevelerEngine engine;
    double sampleRate;

    explicit ReferenceLeveller (double fs) : sampleRate (fs)
    {
        // The window length is set first, then reset() follows; at 48 kHz measuringWindowLength
        // gives 480 samples.
        engine.windowLength = measuringWindowLength (fs);
        engine.reset();
    }

    void setUpFilters (bool vocal, bool mono)
    {
        // Called once per run; a caller that wants the filters re-applied during a stream calls
        // this itself.
        SideChainSettings::applyTo (engine, sampleRate, vocal, mono);
    }

    /** Processes in place with a fixed output gain. */
    void run (std::vector<double>& left, std::vector<double>* right, double gain, bool vocal)
    {
        // A null right vector selects mono: the left vector then serves as both input channels and
        // both outputs.
        const bool mono = right == nullptr;
        setUpFilters (vocal, mono);

        for (size_t i = 0; i < left.size(); ++i)
        {
            auto* r = mono ? &left[i] : &(*right)[i];
            // In mono both inputs and both output pointers name the same sample, which is
            // overwritten in place.
            engine.processSample (left[i], *r, &left[i], r, sampleRate, gain, vocal, mono);
        }
    }
};

/** A prepared processor and a way to push plain vectors through it. */
struct PreparedProcessor
{
    // Created before the constructor body runs, which may change its layout before preparing it.
    std::unique_ptr<CasmiraAudioProcessor> processor = std::make_unique<CasmiraAudioProcessor>();
    juce::MidiBuffer midi;

    explicit PreparedProcessor (double sampleRate = 48000.0, int blockSize = 512, bool mono = false)
    {
        // The mono layout is applied before the rate is set and prepareToPlay runs.
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            processor->setBusesLayout (layout);
        }

        // Rate and size are recorded as a host would set them, then prepareToPlay receives the
        // same pair.
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    CasmiraAudioProcessor* operator->() const { return processor.get(); }

    /** Runs the channels through processBlock in blocks of the given size, in the given precision. */
    template<typename SampleType>
    void run (std::vector<std::vector<double>*> channels, int blockSize)
    {
        // Every channel is taken to be as long as the first: 48000 samples in 512-sample blocks
        // gives 93 full blocks and one of 384.
        const auto total = (int) channels.front()->size();

        for (int start = 0; start < total; start += blockSize)
        {
            const auto length = std::min (blockSize, total - start);
            // A fresh buffer per block; float buffers narrow the input, and the output is widened
            // back to double.
            juce::AudioBuffer<SampleType> block ((int) channels.size(), length);

            for (int c = 0; c < (int) channels.size(); ++c)
                for (int i = 0; i < length; ++i)
                    block.setSample (c, i, (SampleType) (*channels[(size_t) c])[(size_t) (start + i)]);

            processor->processBlock (block, midi);

            for (int c = 0; c < (int) channels.size(); ++c)
                for (int i = 0; i < length; ++i)
                    (*channels[(size_t) c])[(size_t) (start + i)] = (double) block.getSample (c, i);
        }
    }
};

} // namespace casmira::test
