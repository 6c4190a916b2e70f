#include "editor/CustomLookAndFeel.h"

#include "editor/FacePictures.h"

namespace casmira
{

namespace
{
    /** Every look starts here: pictures are never smoothed, and a translucent colour left
        in the context must not fade them.
    */
    void prepareForPictures (juce::Graphics& g)
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.setOpacity (1.0f);
    }

    void drawStripHalf (juce::Graphics& g, const juce::Image& strip, bool lowerHalf)
    {
        const auto width = strip.getWidth();
        const auto half = strip.getHeight() / 2;
        g.drawImage (strip, 0, 0, width, half, 0, lowerHalf ? half : 0, width, half);
    }
}

//==============================================================================
void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    prepareForPictures (g);
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId, false));

    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void CustomLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float, float, float,
                                                    juce::Slider::SliderStyle, juce::Slider&)
{
    // No track: the slot is part of the background picture.
    prepareForPictures (g);
}

void CustomLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int, int, int,
                                               float sliderPos, float, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    prepareForPictures (g);

    if (style != juce::Slider::LinearVertical)
        return;

    const auto radius = (float) getSliderThumbRadius (slider);
    const auto thumb = FacePictures::sliderThumb();
    const auto width = thumb.getWidth();
    const auto height = thumb.getHeight();

    // The face was laid out with this exact single-precision expression and its truncation,
    // so keep the order of operations.
    const float reach = maxSliderPos - (float) (height / 2) - radius;
    const float scale = reach / (radius + maxSliderPos);
    const auto destY = (int) (scale * sliderPos - radius);

    g.drawImage (thumb, 0, destY, width, height, 0, 0, width, height);
}

//==============================================================================
void CustomLookAndFeel_EnableBtn::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float,
                                               bool ticked, bool, bool, bool)
{
    prepareForPictures (g);
    drawStripHalf (g, FacePictures::enableTickStrip(), ticked);
}

void CustomLookAndFeel_VocalBtn::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float,
                                              bool ticked, bool, bool, bool)
{
    prepareForPictures (g);
    drawStripHalf (g, FacePictures::vocalTickStrip(), ticked);
}

//==============================================================================
void CustomLookAndFeel_NoticationBtn::drawImageButton (juce::Graphics& g, juce::Image*, int, int, int, int,
                                                       const juce::Colour&, float, juce::ImageButton&)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    g.setColour (juce::Colour (0xffff0000));
    g.fillEllipse (0.0f, 0.0f, 24.0f, 24.0f);

    // The mark's stroke and dot lie on whole pixels and do not overlap, so two rectangle
    // fills give the pixels of one path holding both, without building a path at each paint.
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (juce::Rectangle<float> (10.0f, 4.0f, 4.0f, 10.0f));
    g.fillRect (juce::Rectangle<float> (10.0f, 17.0f, 4.0f, 4.0f));
}

} // namespace casmira
