#pragma once

#include "engine/LevelerEngine.h"

namespace casmira
{

/** How the processor sets up the leveller's side-chain filters at every block: two low-pass
    sections (stages 0 and 1) and two high-pass sections (stages 2 and 3) per channel.
*/
namespace SideChainSettings
{
    /** 0.7071068 as a single-precision literal widened to double, not 1/sqrt(2): the leveller's
        response has always been tuned to this value.
    */
    inline constexpr double q = (double) 0.7071068f;

    struct Corners
    {
        double lowPassHz, highPassHz;
    };

    /** Vocal mode listens to the speech band only. */
    constexpr Corners cornersFor (bool vocal) noexcept
    {
        return vocal ? Corners { 2000.0, 500.0 } : Corners { 9000.0, 200.0 };
    }

    /** Sets the leveller's side-chain sections for a block: the low-pass stages of the left
        channel, then of the right, then the high-pass stages the same way. In mono the right
        channel's sections keep the coefficients they had.
    */
    inline void applyTo (LevelerEngine& engine, double sampleRate, bool vocal, bool mono)
    {
        const auto corners = cornersFor (vocal);
        const int channels = mono ? 1 : 2;

        for (int channel = 0; channel < channels; ++channel)
            for (int stage = 0; stage < 2; ++stage)
                engine.setLowPass (corners.lowPassHz, q, sampleRate, stage, channel);

        for (int channel = 0; channel < channels; ++channel)
            for (int stage = 2; stage < 4; ++stage)
                engine.setHighPass (corners.highPassHz, q, sampleRate, stage, channel);
    }
}

} // namespace casmira
