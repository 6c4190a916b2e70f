#pragma once

#include <algorithm>
#include <cmath>

namespace casmira
{

/** The leveller's measuring window: one hundredth of the sample rate, rounded down the way the
    first release computed it (tenths of a hertz truncated, then divided), and never shorter than
    one sample, so rates below 100 Hz still give a working window.
*/
inline int measuringWindowLength (double sampleRate)
{
    if (! std::isfinite (sampleRate) || sampleRate < 100.0)
        return 1;

    const auto tenthsOfHertz = (double) (int) std::min (sampleRate * 10.0, 2.0e9);
    return std::max (1, (int) (tenthsOfHertz / 1000.0));
}

} // namespace casmira
