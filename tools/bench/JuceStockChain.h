#pragma once

#include <memory>

namespace casmira::bench
{

//==============================================================================
/**
    The framework's stock dynamics chain, as a yardstick: +20 dB of gain (so it works as hard
    as the leveller's boost does), then its compressor and its limiter set like the leveller's
    two stages (0 dB, 100:1, 0.6 ms, 800 ms; then -0.01 dB, 500 ms).

    Processes stereo blocks in place, in float or double.
*/
template<typename SampleType>
class JuceStockChain
{
public:
    JuceStockChain();
    ~JuceStockChain();

    /** Sets the chain up for stereo at this rate and clears its state. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Processes numSamples frames of the two channels in place. */
    void process (SampleType* left, SampleType* right, int numSamples);

private:
    struct Chain;
    std::unique_ptr<Chain> chain;
};

} // namespace casmira::bench
