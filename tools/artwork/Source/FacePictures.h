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

#include "editor/FaceLayout.h"

namespace casmira::artwork
{

/** Places on the 256 x 480 face (editor pixels) that the artwork is drawn around. */
namespace FaceMarks
{
    constexpr int faceWidth = FaceLayout::width;
    constexpr int faceHeight = FaceLayout::height;

    constexpr int lampCount = 11;
    constexpr int lampPitch = 27;
    constexpr int lampWidth = 34;
    constexpr int lampHeight = 13;
    constexpr int firstLampTop = 95; // top row of the top lamp window
    constexpr int leftMeterX = FaceLayout::leftMeterX;
    constexpr int rightMeterX = FaceLayout::rightMeterX;
    constexpr int meterStripTop = FaceLayout::meterStripTop;

    constexpr int readoutTop = FaceLayout::readoutTop;
    constexpr int readoutLeft = FaceLayout::readoutLeft;

    // The control sizes are those of the pictures drawn for them.
    const juce::Rectangle<int> slider { FaceLayout::levelSlider.x, FaceLayout::levelSlider.y, 55, FaceLayout::levelSliderHeight };
    const juce::Rectangle<int> enableButton { FaceLayout::enableButton.x, FaceLayout::enableButton.y, 44, 44 };
    const juce::Rectangle<int> vocalButton { FaceLayout::vocalButton.x, FaceLayout::vocalButton.y, 109, 39 };
    const juce::Rectangle<int> logo { FaceLayout::logo.x, FaceLayout::logo.y, 164, 49 };
    const juce::Rectangle<int> badge { FaceLayout::badge.x, FaceLayout::badge.y, FaceLayout::badgeSize, FaceLayout::badgeSize };

    /** The only area in which the two backgrounds may differ. */
    const juce::Rectangle<int> vocalGlowArea { 121, 416, 127, 57 };

    /** The dark window behind the readout digits. */
    const juce::Rectangle<int> readoutWindow { 172, 369, 78, 29 };

    /** Top row of lamp window k, counted from the top (k = 0 is the +3 lamp). */
    constexpr int lampWindowTop (int k) noexcept { return firstLampTop + lampPitch * k; }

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
