#pragma once

#include <juce_graphics/juce_graphics.h>

namespace casmira
{

//==============================================================================
/**
    The face's embedded pictures (resources/, drawn by tools/artwork), fetched through juce::ImageCache.

    Each call is one cache look-up (a decode only on a miss), so drawing code calls
    these at every use instead of keeping images. A picture that cannot be decoded
    comes back invalid, 0 x 0.
*/
namespace FacePictures
{
    juce::Image background();
    juce::Image vocalBackground();
    juce::Image meterStrip();
    juce::Image digitStrip();
    juce::Image decimalPoint();
    juce::Image enableTickStrip();
    juce::Image vocalTickStrip();
    juce::Image sliderThumb();
    juce::Image logo();
}

} // namespace casmira
