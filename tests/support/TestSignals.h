#pragma once

#include <cstdint>
#include <vector>

namespace casmira::test
{
/** Deterministic material that moves like speech: voiced bursts with harmonics and a
        wandering pitch, separated by pauses, at a given peak level. Independent per channel.
    */
std::vector<double> speechLike (double sampleRate, int numSamples, double peak, std::uint32_t seed);

/** A sine of the given frequency and amplitude. */
std::vector<double> sine (double sampleRate, int numSamples, double frequencyHz, double amplitude);
}
