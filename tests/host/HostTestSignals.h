#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace casmira::test
{

/** A sine of the given peak amplitude in every channel (same phase). */
inline juce::AudioBuffer<double> makeSine (int numChannels, int numSamples, double sampleRate,
                                           double frequency, double amplitude)
{
    juce::AudioBuffer<double> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return buffer;
}

inline double gainToDb (double gain)   { return 20.0 * std::log10 (gain); }

} // namespace casmira::test
