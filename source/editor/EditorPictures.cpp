/*
 * Hands out the editor's embedded PNG pictures as images, each accessor decoding its own data
 * block through juce::ImageCache.
 */
#include "editor/EditorPictures.h"

#include <CasmiraPictures.h>

namespace casmira
{

namespace EditorPictures
{
    using juce::ImageCache;

    // ImageCache keys each image by the address of its data and keeps decoded images for a while.
    // Calling these at every paint therefore reuses the decoded picture instead of decoding the
    // PNG again, and each call returns a juce::Image that shares the cached pixel data.
    juce::Image background()      { return ImageCache::getFromMemory (CasmiraPictures::background_png, CasmiraPictures::background_pngSize); }
    juce::Image vocalBackground() { return ImageCache::getFromMemory (CasmiraPictures::background_vocal_png, CasmiraPictures::background_vocal_pngSize); }
    juce::Image meterStrip()      { return ImageCache::getFromMemory (CasmiraPictures::meter_strip_png, CasmiraPictures::meter_strip_pngSize); }
    juce::Image digitStrip()      { return ImageCache::getFromMemory (CasmiraPictures::digit_strip_png, CasmiraPictures::digit_strip_pngSize); }
    juce::Image decimalPoint()    { return ImageCache::getFromMemory (CasmiraPictures::decimal_point_png, CasmiraPictures::decimal_point_pngSize); }
    juce::Image enableTickStrip() { return ImageCache::getFromMemory (CasmiraPictures::enable_tick_strip_png, CasmiraPictures::enable_tick_strip_pngSize); }
    juce::Image vocalTickStrip()  { return ImageCache::getFromMemory (CasmiraPictures::vocal_tick_strip_png, CasmiraPictures::vocal_tick_strip_pngSize); }
    juce::Image sliderThumb()     { return ImageCache::getFromMemory (CasmiraPictures::slider_thumb_png, CasmiraPictures::slider_thumb_pngSize); }
    juce::Image logo()            { return ImageCache::getFromMemory (CasmiraPictures::logo_png, CasmiraPictures::logo_pngSize); }
}

} // namespace casmira
