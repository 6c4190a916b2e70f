// The editor's controls as their looks draw them: pictures only, at their own size.
#include "EditorTestSupport.h"
#include "editor/FacePictures.h"

namespace casmira::test
{

namespace
{

    // The component is drawn alone from its local bounds, so pixel (0, 0) of the snapshot is the
    // component's own top-left corner.
    juce::Image snapshotOf (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }

    /** True when the image shows the picture's area `source` at (0, top) and is clear elsewhere. */
    ::testing::AssertionResult showsOnly (const juce::Image& image, const juce::Image& picture,
                                          juce::Rectangle<int> source, int top)
    {
        // Image row y shows picture row source.getY() + y - top, and rows above top must stay
        // clear. For example, with top 49, rows 0 to 48 must be transparent and row 49 shows the
        // source's first row. A negative top clips the source's first rows instead.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto sy = source.getY() + y - top;
                const bool inside = x < source.getWidth() && sy >= source.getY() && sy < source.getBottom();
                // Outside the source area the expected colour is transparent black, so anything
                // drawn beyond the picture's area fails.
                const auto expected = inside ? picture.getPixelAt (source.getX() + x, sy) : juce::Colours::transparentBlack;
                // Opaque pixels must match their colour exactly, while translucent ones may differ
                // by up to 24 per channel.
                const auto actual = image.getPixelAt (x, y);

                // Decoding and drawing premultiply, so translucent pixels may differ in their last bit.
                if (std::abs ((int) actual.getAlpha() - (int) expected.getAlpha()) > 1
                    || ! colourNear (actual, { expected.getRed(), expected.getGreen(), expected.getBlue() }, expected.getAlpha() < 255 ? 24 : 0))
                    return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " differs";
            }

        return ::testing::AssertionSuccess();
    }
}

//==============================================================================
TEST (LookAndFeel, SliderShowsOnlyTheThumbTruncatedTowardZero)
{
    EditorOnProcessor face;
    face.open();
    auto* slider = face.levelSlider();
    ASSERT_NE (slider, nullptr);

    const auto thumb = FacePictures::sliderThumb();
    // Each pair is a value and the row the thumb's top must land on. At 1.0 the top is -1, so the
    // thumb's first row falls above the slider and is clipped.
    const std::pair<double, int> cases[] = { { 1.0, -1 }, { 0.75, 49 }, { 0.5, 101 }, { 0.25, 153 }, { 0.0, 204 } };

    for (const auto& [value, top] : cases)
    {
        slider->setValue (value, juce::dontSendNotification);
        EXPECT_TRUE (showsOnly (snapshotOf (*slider), thumb, thumb.getBounds(), top)) << "value " << value;
    }
}

TEST (LookAndFeel, TogglesShowTheHalfOfTheirStripForTheirStateOnly)
{
    EditorOnProcessor face;
    face.open();

    // Each toggle is paired with its strip, whose top half is drawn when off and bottom half when
    // on.
    const std::pair<juce::ToggleButton*, juce::Image> toggles[] = {
        { face.enableButton(), FacePictures::enableTickStrip() },
        { face.vocalButton(), FacePictures::vocalTickStrip() },
    };

    for (const auto& [toggle, strip] : toggles)
    {
        ASSERT_NE (toggle, nullptr);
        const auto half = strip.getHeight() / 2;

        for (bool on : { false, true })
        {
            toggle->setToggleState (on, juce::dontSendNotification);
            // With an odd strip height, the integer half drops the last row, so that row is never
            // expected.
            const juce::Rectangle<int> shown (0, on ? half : 0, strip.getWidth(), half);

            // Hover, press and a disabled state change nothing.
            for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
                for (bool enabled : { true, false })
                {
                    toggle->setEnabled (enabled);
                    toggle->setState (state);
                    EXPECT_TRUE (showsOnly (snapshotOf (*toggle), strip, shown, 0))
                        << toggle->getName() << (on ? " on" : " off") << ", state " << (int) state << ", enabled " << enabled;
                }

            // The button is put back to enabled and normal so the next toggle state is judged from
            // a plain button.
            toggle->setEnabled (true);
            toggle->setState (juce::Button::buttonNormal);
        }
    }
}

TEST (LookAndFeel, BadgeIsARedDiscWithAWhiteMarkInEveryState)
{
    EditorOnProcessor face;
    face.open();
    auto* badge = face.notificationButton();
    ASSERT_NE (badge, nullptr);
    badge->setVisible (true);

    const auto normal = snapshotOf (*badge);
    // The badge must be exactly 24 by 24, which the pixel probes below and the full scan rely on.
    ASSERT_EQ (normal.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));

    const auto red = juce::Colour (0xffff0000), white = juce::Colour (0xffffffff);
    // The probes run down and across the centre: a white stroke at rows 4 and 13, red at row 15, a
    // white dot at row 18, red at row 21 below it, and red at both sides of row 12.
    EXPECT_EQ (normal.getPixelAt (12, 4), white); // stroke
    EXPECT_EQ (normal.getPixelAt (11, 13), white);
    EXPECT_EQ (normal.getPixelAt (12, 15), red);   // gap between stroke and dot
    EXPECT_EQ (normal.getPixelAt (12, 18), white); // dot
    EXPECT_EQ (normal.getPixelAt (12, 21), red);
    EXPECT_EQ (normal.getPixelAt (3, 12), red);
    EXPECT_EQ (normal.getPixelAt (20, 12), red);

    for (auto corner : { juce::Point<int> (0, 0), { 23, 0 }, { 0, 23 }, { 23, 23 } })
        EXPECT_EQ (normal.getPixelAt (corner.x, corner.y).getAlpha(), 0) << "left unpainted";

    // Nowhere a trace of the logo picture it holds.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const auto c = normal.getPixelAt (x, y);
            // Every painted pixel needs a red channel of at least 250 and equal green and blue.
            // Pure red and pure white both meet this, so a pixel of any other colour fails.
            ASSERT_TRUE (c.getAlpha() == 0 || (c.getRed() >= 250 && c.getGreen() == c.getBlue())) << x << ", " << y;
        }

    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        badge->setState (state);
        // Hover and press must draw the same image, so the area where the two snapshots differ
        // must be empty.
        EXPECT_TRUE (differenceBounds (normal, snapshotOf (*badge)).isEmpty()) << "state " << (int) state;
    }

    badge->setState (juce::Button::buttonNormal);
    badge->setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (differenceBounds (normal, snapshotOf (*badge)).isEmpty()) << "toggled off";
}

} // namespace casmira::test
