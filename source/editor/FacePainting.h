#pragma once

#include <juce_graphics/juce_graphics.h>

namespace casmira
{

/** What the editor paints on its face, each piece from its picture at its fixed place
    (FaceLayout), without scaling or smoothing. Nothing here allocates.
*/
namespace FacePainting
{
    /** The whole face: the vocal-mode background or the normal one. */
    void paintBackground (juce::Graphics&, bool vocal);

    /** The level in dB with one decimal, right-aligned in the five places of the readout. */
    void paintLevelReadout (juce::Graphics&, double levelDb);

    /** One meter's lamps from the bottom up to its step (0 to 11; 0, or anything not above 0,
        draws nothing and a step above 11 draws all).
    */
    void paintMeter (juce::Graphics&, int x, double step);
}

} // namespace casmira
