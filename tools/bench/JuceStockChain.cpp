/*
 * Builds the framework's stock gain, compressor and limiter chain for float and double samples.
 * The chain sits behind a pointer, so the header needs only <memory>. The constructor fixes every
 * stage's settings once. prepare must run before process, which wraps the two caller-owned
 * channels in a block and processes them in place.
 */
#include "JuceStockChain.h"

#include <juce_dsp/juce_dsp.h>

// The stages' implementations, taken from the installed module. Only these three are built:
// the rest of the module needs libraries the plug-in does not link.
#include <juce_dsp/processors/juce_BallisticsFilter.cpp>
#include <juce_dsp/widgets/juce_Compressor.cpp>
#include <juce_dsp/widgets/juce_Limiter.cpp>

namespace casmira::bench
{

template<typename SampleType>
struct JuceStockChain<SampleType>::Chain
{
    juce::dsp::ProcessorChain<juce::dsp::Gain<SampleType>,
                              juce::dsp::Compressor<SampleType>,
                              juce::dsp::Limiter<SampleType>>
        stages;
};

template<typename SampleType>
JuceStockChain<SampleType>::JuceStockChain() : chain (std::make_unique<Chain>())
{
    // The template keyword is needed because stages depends on SampleType.
    auto& gain = chain->stages.template get<0>();
    gain.setGainDecibels ((SampleType) 20);

    auto& compressor = chain->stages.template get<1>();
    compressor.setThreshold ((SampleType) 0);
    compressor.setRatio ((SampleType) 100);
    compressor.setAttack ((SampleType) 0.6);
    compressor.setRelease ((SampleType) 800);

    auto& limiter = chain->stages.template get<2>();
    limiter.setThreshold ((SampleType) -0.01);
    limiter.setRelease ((SampleType) 500);
}

template<typename SampleType>
JuceStockChain<SampleType>::~JuceStockChain() = default;

template<typename SampleType>
void JuceStockChain<SampleType>::prepare (double sampleRate, int maxBlockSize)
{
    // The spec fixes two channels, and reset clears the stages, so each prepare starts the chain
    // from scratch.
    chain->stages.prepare ({ sampleRate, (juce::uint32) maxBlockSize, 2 });
    chain->stages.reset();
}

template<typename SampleType>
void JuceStockChain<SampleType>::process (SampleType* left, SampleType* right, int numSamples)
{
    SampleType* channels[] = { left, right };
    juce::dsp::AudioBlock<SampleType> block (channels, 2, (size_t) numSamples);
    chain->stages.process (juce::dsp::ProcessContextReplacing<SampleType> (block));
}

// The members are defined only in this file, so float and double are the only sample types callers
// can link.
template class JuceStockChain<float>;
template class JuceStockChain<double>;

} // namespace casmira::bench
