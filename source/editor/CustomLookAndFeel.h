#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace casmira
{

//==============================================================================
/**
    Draws the level slider as its thumb picture alone, so the editor's background
    shows through the rest of the slider.
*/
struct CustomLookAndFeel : public juce::LookAndFeel_V3
{
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;
};

//==============================================================================
/** Draws the processing switch as the off (upper) or on (lower) half of its strip. */
struct CustomLookAndFeel_EnableBtn : public CustomLookAndFeel
{
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

//==============================================================================
/** Draws the vocal-mode switch as the off (upper) or on (lower) half of its strip. */
struct CustomLookAndFeel_VocalBtn : public CustomLookAndFeel
{
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

//==============================================================================
/**
    Draws the update badge, a red disc with a white exclamation mark, the same in
    every button state. The button's image is ignored; it is only there because an
    image button paints nothing without one.
*/
struct CustomLookAndFeel_NoticationBtn : public CustomLookAndFeel
{
    void drawImageButton (juce::Graphics&, juce::Image*,
                          int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity,
                          juce::ImageButton&) override;
};

} // namespace casmira
