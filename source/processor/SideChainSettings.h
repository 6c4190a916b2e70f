#pragma once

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
}

} // namespace casmira
