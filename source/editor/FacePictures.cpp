/*
 * Serves the face's pictures from PNG data compiled into the binary. Each function hands one
 * embedded picture's bytes and size to juce::ImageCache::getFromMemory, which decodes them on a
 * miss and otherwise returns the cached image. The functions share no state but that cache, so
 * they may be called in any order and as often as drawing needs.
 */
#include "editor/FacePictures.h"

#include <FacePictureData.h>

namespace casmira
{

namespace FacePictures
{
    using juce::ImageCache;

    // FacePainting draws this picture stretched to the face's fixed width and height, whatever the
    // picture's own size.
    juce::Image background() { return ImageCache::getFromMemory (FacePictureData::background_png, FacePictureData::background_pngSize); }
    juce::Image vocalBackground() { return ImageCache::getFromMemory (FacePictureData::background_vocal_png, FacePictureData::background_vocal_pngSize); }
    juce::Image meterStrip() { return ImageCache::getFromMemory (FacePictureData::meter_strip_png, FacePictureData::meter_strip_pngSize); }
    juce::Image digitStrip() { return ImageCache::getFromMemory (FacePictureData::digit_strip_png, FacePictureData::digit_strip_pngSize); }
    juce::Image decimalPoint() { return ImageCache::getFromMemory (FacePictureData::decimal_point_png, FacePictureData::decimal_point_pngSize); }
    juce::Image enableTickStrip() { return ImageCache::getFromMemory (FacePictureData::enable_tick_strip_png, FacePictureData::enable_tick_strip_pngSize); }
    juce::Image vocalTickStrip() { return ImageCache::getFromMemory (FacePictureData::vocal_tick_strip_png, FacePictureData::vocal_tick_strip_pngSize); }
    juce::Image sliderThumb() { return ImageCache::getFromMemory (FacePictureData::slider_thumb_png, FacePictureData::slider_thumb_pngSize); }
    juce::Image logo() { return ImageCache::getFromMemory (FacePictureData::logo_png, FacePictureData::logo_pngSize); }
}

} // namespace casmira
