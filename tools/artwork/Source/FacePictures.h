/*
  ==============================================================================

    FacePictures.h
    The nine pictures of the editor's face. The places below are where the
    editor draws its meters, readout and controls; the pictures are drawn to
    fit them exactly and must not be moved on their own.

  ==============================================================================
*/

#pragma once

#include "ArtworkKit.h"

namespace casmira::artwork
{

/** Places on the 256 x 480 face (editor pixels) that the artwork is drawn around. */
namespace FaceMarks
{
    constexpr int faceWidth  = 256;
    constexpr int faceHeight = 480;

    constexpr int lampCount       = 11;
    constexpr int lampPitch       = 27;
    constexpr int lampWidth       = 34;
    constexpr int lampHeight      = 13;
    constexpr int firstLampTop    = 95;     // top row of the top lamp window
    constexpr int leftMeterX      = 47;
    constexpr int rightMeterX     = 117;
    constexpr int meterStripTop   = 87;     // where the strip's top row lands on the face

    constexpr int readoutTop      = 372;    // top row of the readout glyphs
    constexpr int readoutLeft     = 177;    // left edge of the first of five glyph places

    const juce::Rectangle<int> slider        { 180, 62, 55, 275 };
    const juce::Rectangle<int> enableButton  { 12, 12, 44, 44 };
    const juce::Rectangle<int> vocalButton   { 130, 425, 109, 39 };
    const juce::Rectangle<int> logo          { 85, 11, 164, 49 };
    const juce::Rectangle<int> badge         { 226, 6, 24, 24 };

    /** The only area in which the two backgrounds may differ. */
    const juce::Rectangle<int> vocalGlowArea { 121, 416, 127, 57 };

    /** The dark window behind the readout digits. */
    const juce::Rectangle<int> readoutWindow { 172, 369, 78, 29 };

    /** Top row of lamp window k, counted from the top (k = 0 is the +3 lamp). */
    constexpr int lampWindowTop (int k) noexcept    { return firstLampTop + lampPitch * k; }

    /**
        The slider's vertical offset of the thumb picture (in slider pixels) for
        a slider value from 0 to 1, as the slider's look-and-feel computes it.
    */
    int thumbOffsetForValue (double value);
}

/** Thumb picture row of the dark line across the cap's middle. */
constexpr int thumbLineRow = 35;

//==============================================================================
juce::Image createBackground (const ArtworkTypefaces&);
juce::Image createVocalBackground (const ArtworkTypefaces&, const juce::Image& background);
juce::Image createMeterStrip();
juce::Image createDigitStrip (const ArtworkTypefaces&);
juce::Image createDecimalPoint();
juce::Image createEnableTickStrip();
juce::Image createVocalTickStrip (const ArtworkTypefaces&);
juce::Image createSliderThumb();
juce::Image createLogo (const ArtworkTypefaces&);

} // namespace casmira::artwork
