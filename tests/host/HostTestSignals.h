#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "TestSignals.h"

#include <cmath>

namespace casmira::test
{

/** A sine of the given peak amplitude in every channel (same phase). */
inline juce::AudioBuffer<double> makeSine (int numChannels, int numSamples, double sampleRate,
                                           double frequency, double amplitude)
{
    const auto samples = sine (sampleRate, numSamples, frequency, amplitude);
    juce::AudioBuffer<double> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, samples.data(), numSamples);

    return buffer;
}

inline double gainToDb (double gain) { return 20.0 * std::log10 (gain); }

} // namespace casmira::test
