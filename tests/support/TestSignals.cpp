/*
 * Builds deterministic test material. speechLike lays bursts of a harmonic tone with vibrato and a
 * little noise between silent gaps, each burst drawn from a seeded generator, then scales the
 * whole to the requested peak; sine is a plain sine starting at phase zero.
 */
#include "TestSignals.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace casmira::test
{
namespace
{
    constexpr double twoPi = 6.283185307179586;

    /** Small deterministic generator, so signals are identical on every machine. */
    struct Lcg
    {
        std::uint32_t state;
        double next()
        {
            // A 32-bit linear congruential step wrapping modulo 2^32; next returns the top 24 bits
            // over 2^24, in [0, 1).
            state = state * 1664525u + 1013904223u;
            return (double) (state >> 8) / 16777216.0;
        }
    };
}

std::vector<double> speechLike (double sampleRate, int numSamples, double peak, std::uint32_t seed)
{
    std::vector<double> out ((size_t) numSamples, 0.0);
    Lcg random { seed };
    double phase = 0.0;
    int position = 0;

    while (position < numSamples)
    {
        // At 48000 Hz a burst lasts 5760 to 22560 samples and a pause 1920 to 13920.
        const auto burst = (int) (sampleRate * (0.12 + 0.35 * random.next()));
        const auto pause = (int) (sampleRate * (0.04 + 0.25 * random.next()));
        const auto pitch = 90.0 + 160.0 * random.next();
        const auto loudness = 0.3 + 0.7 * random.next();

        // Phase carries over from burst to burst.
        for (int i = 0; i < burst && position < numSamples; ++i, ++position)
        {
            const auto t = (double) i / (double) burst;
            // A half-sine envelope over the burst, zero at its start.
            const auto envelope = std::sin (t * 3.141592653589793) * loudness;
            // Three vibrato cycles per burst, at most 8 % off the base pitch.
            const auto f0 = pitch * (1.0 + 0.08 * std::sin (twoPi * 3.0 * t));
            phase += twoPi * f0 / sampleRate;

            double voiced = 0.0;
            // Eight harmonics with amplitude 1/h.
            for (int harmonic = 1; harmonic <= 8; ++harmonic)
                voiced += std::sin (phase * harmonic) / harmonic;

            const auto breath = (random.next() - 0.5) * 0.15;
            out[(size_t) position] = envelope * (0.55 * voiced + breath);
        }

        // The paused samples stay zero from the initialisation; the final pause may run past the
        // end, which ends the loop.
        position += pause;
    }

    const auto largest = std::accumulate (out.begin(), out.end(), 0.0,
                                          [] (double m, double x) { return std::max (m, std::abs (x)); });
    // All-silent output, such as zero samples, is left unscaled.
    if (largest > 0.0)
        for (auto& x : out)
            x *= peak / largest;

    return out;
}

std::vector<double> sine (double sampleRate, int numSamples, double frequencyHz, double amplitude)
{
    std::vector<double> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * std::sin (twoPi * frequencyHz * (double) i / sampleRate);
    return out;
}
}
