#pragma once

#include "engine/LevelerEngine.h"
#include "processor/SideChainSettings.h"

#include <cmath>
#include <cstdint>

namespace casmira::test
{
/** The quality factor the processor uses. */
constexpr double processorQ = casmira::SideChainSettings::q;

inline double decibelsToGain (double decibels)
{
    return std::exp (std::log (10.0) * (decibels / 20.0));
}

inline double gainToDecibels (double gain)
{
    return 20.0 * std::log10 (std::abs (gain));
}

inline bool isNormalOrPositiveZero (double value)
{
    return std::fpclassify (value) == FP_NORMAL
           || (value == 0.0 && ! std::signbit (value));
}

inline void prepare (LevelerEngine& engine, int32_t windowLength)
{
    engine.windowLength = windowLength;
    engine.reset();
}

/** The side-chain set-up the processor makes at the start of every block. */
inline void setUpSideChain (LevelerEngine& engine, double sampleRate, bool vocal, bool stereo)
{
    SideChainSettings::applyTo (engine, sampleRate, vocal, ! stereo);
}

/** Turns every biquad slot into a wire, so the side chain sees the raw input. */
inline void makeSideChainPassThrough (LevelerEngine& engine)
{
    for (int i = 0; i < 8; ++i)
    {
        engine.b0[i] = 1.0;
        engine.b1[i] = engine.b2[i] = engine.a1[i] = engine.a2[i] = 0.0;
    }
}

struct Frame
{
    double left = 0.0, right = 0.0;
};

inline Frame processStereo (LevelerEngine& engine, double left, double right, double sampleRate,
                            double outputGain = 1.0, bool vocal = false)
{
    Frame out;
    engine.processSample (left, right, &out.left, &out.right, sampleRate, outputGain, vocal, false);
    return out;
}
}
