// The painted face: background by vocal mode, level readout, meters, and the controls on top.
#include "EditorTestSupport.h"
#include "editor/FacePictures.h"

#include "../processor/ProcessorFixture.h"

namespace casmira::test
{

namespace
{

    // Expected lamp colours, and the left x of the left and right meter columns.
    const Rgb green { 131, 232, 123 }, yellow { 255, 220, 99 }, red { 255, 100, 91 };
    constexpr int meterColumns[] = { 47, 117 };

    /** Face row of the centre of lamp 1 (bottom) to 11 (top). */
    int lampCentreY (int lamp) { return 398 - 27 * lamp; }

    // Lamp 11 is red, lamps 8 to 10 are yellow and lamps 1 to 7 green.
    Rgb lampColour (int lamp) { return lamp == 11 ? red : lamp >= 8 ? yellow
                                                                    : green; }

    /** How many lamps of a column are lit, checking they are lit from the bottom up. */
    int litLamps (const juce::Image& face, int column)
    {
        int lit = 0;

        for (int lamp = 1; lamp <= 11; ++lamp)
        {
            // Samples the middle of the 34-pixel column at the lamp's centre row: lamp 1 at 398 −
            // 27 = 371, lamp 11 at 101.
            const auto c = face.getPixelAt (column + 17, lampCentreY (lamp));

            // Any channel above 43 counts as lit.
            if (brightestChannel (c) > 43)
            {
                // lit equals lamp − 1 only while every lamp below was lit, so a gap fails here.
                EXPECT_EQ (lit, lamp - 1) << "lamp " << lamp << " lit above a dark one";
                EXPECT_TRUE (colourNear (c, lampColour (lamp))) << "lamp " << lamp;
                ++lit;
            }
        }

        return lit;
    }

    /** The readout as the face must show it: each glyph picture at its place on the background. */
    juce::Image expectedReadout (const juce::String& text, std::initializer_list<int> xs)
    {
        // The plain background in ARGB, with the glyphs drawn over it to match what the face
        // paints.
        auto face = FacePictures::background().convertedToFormat (juce::Image::ARGB);
        const auto digits = FacePictures::digitStrip();
        const auto point = FacePictures::decimalPoint();

        juce::Graphics g (face);
        // xs gives each character's left x in text order and must have one entry per character.
        auto x = xs.begin();

        for (auto character : text)
        {
            if (character == '.')
                g.drawImageAt (point, *x, 372);
            else
            {
                // Rows 0 to 9 of the strip are the digits and row 10 the minus, each 16×22: '7' is
                // cut from y 154.
                const auto row = character == '-' ? 10 : character - '0';
                g.drawImageAt (digits.getClippedImage ({ 0, row * 22, 16, 22 }), *x, 372);
            }

            ++x;
        }

        return face;
    }

    /** Where a meter column shows anything at a step: the strip's visible rows among its bottom
        27·step rows, its last row on face row 386, across the column's 34 pixels. */
    juce::Rectangle<int> expectedMeterChange (int step)
    {
        // The strip's rows run from 0 to 299, and its bottom rows are the ones a step reveals.
        const auto strip = FacePictures::meterStrip();
        int first = -1, last = -1;

        // Step 0 makes this loop empty, so the function returns an empty rectangle.
        for (int row = 300 - 27 * step; row < 300; ++row)
            for (int x = 0; x < 34; ++x)
                if (strip.getPixelAt (x, row).getAlpha() > 0)
                {
                    // first keeps the topmost visible row; last keeps moving down to the lowest.
                    first = first < 0 ? row : first;
                    last = row;
                }

        if (first < 0)
            return {};

        // x is 0 because the comparison is made inside the cropped column; strip row 299 lands on
        // face row 87 + 299 = 386.
        return { 0, 87 + first, 34, last - first + 1 };
    }

    const juce::Rectangle<int> readoutArea { 160, 360, 96, 45 };

    juce::Image cropped (const juce::Image& image, juce::Rectangle<int> area)
    {
        // createCopy gives the crop pixels of its own instead of a view into the source image.
        return image.getClippedImage (area).createCopy();
    }

    void setLevel (CasmiraAudioProcessor& processor, float value)
    {
        // Sets the parameter through its notifying setter before the editor opens.
        processor.levelParameter->setValueNotifyingHost (value);
    }
}

//==============================================================================
TEST (EditorFace, IsTheFixedSizeFace)
{
    EditorOnProcessor face;
    face.open();

    // The face is fixed at 256×480 and cannot be resized.
    EXPECT_EQ (face.editor->getBounds(), juce::Rectangle<int> (0, 0, 256, 480));
    EXPECT_FALSE (face.editor->isResizable());

    const auto image = face.snapshot();
    saveSnapshot (image, "face-default");
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 256, 480));
}

TEST (EditorFace, VocalModeFromHalfUpPicksTheVocalBackground)
{
    // 0.49 still shows the plain background and 0.5 the vocal glow: the switch is at one half.
    const std::pair<float, Rgb> cases[] = { { 0.0f, { 27, 28, 31 } }, { 0.49f, { 27, 28, 31 } }, { 0.5f, { 103, 52, 20 } }, { 1.0f, { 103, 52, 20 } } };

    for (const auto& [vocal, glow] : cases)
    {
        EditorOnProcessor face;
        face.processor->vocalModeParameter->setValueNotifyingHost (vocal);
        face.open();

        const auto image = face.snapshot();
        // Pixel (125, 444) lies in the glow below the vocal switch.
        EXPECT_TRUE (colourNear (image.getPixelAt (125, 444), glow)) << "vocal " << vocal;

        // Away from the glow both backgrounds are the same picture.
        EXPECT_EQ (image.getPixelAt (20, 300), FacePictures::background().getPixelAt (20, 300));
    }
}

TEST (EditorFace, ReadoutIsRightAlignedOnTheGlyphGrid)
{
    struct Case
    {
        float level;
        const char* text;
        std::initializer_list<int> xs;
    };

    // Every text ends with the point at 225 and a digit at 233; shorter texts drop slots from the
    // left, e.g. "-9.9" starts at 193. Levels from 0.797 to 0.799 still read "-0.0", and 0.8 reads
    // "0.0".
    const Case cases[] = {
        { 0.0f, "-12.0", { 177, 193, 209, 225, 233 } },
        { 0.136f, "-10.0", { 177, 193, 209, 225, 233 } },
        { 0.137f, "-9.9", { 193, 209, 225, 233 } },
        { 0.5f, "-4.5", { 193, 209, 225, 233 } },
        { 0.797f, "-0.0", { 193, 209, 225, 233 } },
        { 0.799f, "-0.0", { 193, 209, 225, 233 } },
        { 0.8f, "0.0", { 209, 225, 233 } },
        { 1.0f, "3.0", { 209, 225, 233 } },
    };

    for (const auto& c : cases)
    {
        EditorOnProcessor face;
        setLevel (*face.processor, c.level);
        face.open();

        const auto actual = cropped (face.snapshot(), readoutArea);
        const auto expected = cropped (expectedReadout (c.text, c.xs), readoutArea);

        // The difference is moved back to face coordinates for the message.
        EXPECT_TRUE (differenceBounds (actual, expected).isEmpty())
            << "level " << c.level << " should read " << c.text << "; differs in "
            << differenceBounds (actual, expected).translated (readoutArea.getX(), readoutArea.getY()).toString();
    }
}

TEST (EditorFace, MetersLightTheBottomLampsOfEachColumn)
{
    EditorOnProcessor face;
    face.open();

    // Where the first timer tick puts it, so the saved picture shows the face as it is used.
    face.levelSlider()->setValue (face.processor->levelParameter->get(), juce::dontSendNotification);
    // The reference picture, taken before any meter level is stored in this test.
    const auto dark = face.snapshot();

    // Left and right steps, including 0 and 11 and unequal pairs in both orders.
    const std::pair<int, int> steps[] = { { 0, 0 }, { 1, 11 }, { 5, 1 }, { 11, 5 }, { 0, 11 } };

    for (const auto& [left, right] : steps)
    {
        // No tick runs between these stores and the snapshot, so the paint must read the levels
        // itself.
        face.processor->meterLevelLeft.store (left);
        face.processor->meterLevelRight.store (right);
        const auto image = face.snapshot();

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto step = channel == 0 ? left : right;
            const auto x = meterColumns[channel];
            SCOPED_TRACE ("channel " + std::to_string (channel) + ", step " + std::to_string (step));

            EXPECT_EQ (litLamps (image, x), step);

            // Exactly the strip's bottom 27·step rows, ending on face row 386: nothing above them,
            // nothing beside the column, and the shown lamps' light where the strip has it.
            const juce::Rectangle<int> column (x, 0, 34, 480);
            // Compares only the column, so a change beside it stays out of this check.
            const auto changed = differenceBounds (cropped (image, column), cropped (dark, column));
            EXPECT_EQ (changed, expectedMeterChange (step)) << changed.toString();
        }

        // Keeps one picture, with both meters partly lit.
        if (left == 11 && right == 5)
            saveSnapshot (image, "face-meters");
    }
}

TEST (EditorFace, MonoProcessorShowsTheSameStepInBothColumns)
{
    PreparedProcessor prepared (48000.0, 512, true);
    EditorOnProcessor face;
    face.processor = std::move (prepared.processor);

    // One channel of a 1 kHz sine at amplitude 0.3, 512 samples at 48 kHz.
    juce::AudioBuffer<float> block (1, 512);
    const auto signal = sine (48000.0, 512, 1000.0, 0.3);

    for (int i = 0; i < 512; ++i)
        block.setSample (0, i, (float) signal[(size_t) i]);

    // Processed before the editor opens, so the meter levels are already set when it first paints.
    face.processor->processBlock (block, prepared.midi);
    face.open();

    const auto step = face.processor->meterLevelLeft.load();
    // At least one lamp must light, or the equal counts below would prove nothing.
    ASSERT_GE (step, 1.0);
    ASSERT_EQ (face.processor->meterLevelRight.load(), step);

    const auto image = face.snapshot();
    EXPECT_EQ (litLamps (image, meterColumns[0]), (int) step);
    EXPECT_EQ (litLamps (image, meterColumns[1]), (int) step);
}

TEST (EditorFace, SliderThumbStandsAtTheSlidersValue)
{
    EditorOnProcessor face;
    face.open();
    auto* slider = face.levelSlider();
    ASSERT_NE (slider, nullptr);

    // The thumb's dark line is its rows 35 and 36; the slider's top is face row 62.
    const std::pair<double, int> cases[] = { { 1.0, 62 - 1 + 35 }, { 0.5, 62 + 101 + 35 }, { 0.0, 62 + 204 + 35 } };

    // The dark line lands on row 96 at 1.0, on row 198 at 0.5 and on row 301 at 0.0.
    for (const auto& [value, lineY] : cases)
    {
        slider->setValue (value, juce::dontSendNotification);
        const auto image = face.snapshot();

        // Both rows of the line are exactly dark, and 15 rows above them the thumb's lighter body
        // shows.
        EXPECT_EQ (image.getPixelAt (207, lineY), juce::Colour (18, 19, 20)) << "value " << value;
        EXPECT_EQ (image.getPixelAt (207, lineY + 1), juce::Colour (18, 19, 20)) << "value " << value;
        EXPECT_TRUE (colourNear (image.getPixelAt (207, lineY - 15), { 125, 127, 131 })) << "value " << value;
    }
}

TEST (EditorFace, TogglesShowTheirParametersStateAtOpening)
{
    struct Case
    {
        float enable, vocal;
        Rgb enablePlate, vocalMark;
        juce::Point<int> vocalMarkAt;
    };

    // The third case puts both parameters right at the threshold: 0.5 counts as on and 0.49 as
    // off, so it looks like the defaults.
    const Case cases[] = {
        { 1.0f, 0.0f, { 243, 137, 47 }, { 85, 88, 93 }, { 134, 444 } }, // the defaults
        { 0.0f, 1.0f, { 88, 91, 96 }, { 255, 169, 76 }, { 141, 441 } },
        { 0.5f, 0.49f, { 243, 137, 47 }, { 85, 88, 93 }, { 134, 444 } },
    };

    for (const auto& c : cases)
    {
        EditorOnProcessor face;
        face.processor->enableParameter->setValueNotifyingHost (c.enable);
        face.processor->vocalModeParameter->setValueNotifyingHost (c.vocal);
        face.open();

        EXPECT_EQ (face.enableButton()->getToggleState(), c.enable >= 0.5f);
        EXPECT_EQ (face.vocalButton()->getToggleState(), c.vocal >= 0.5f);

        const auto image = face.snapshot();
        EXPECT_TRUE (colourNear (image.getPixelAt (16, 34), c.enablePlate)) << "enable " << c.enable;
        EXPECT_TRUE (colourNear (image.getPixelAt (c.vocalMarkAt.x, c.vocalMarkAt.y), c.vocalMark)) << "vocal " << c.vocal;

        // Only the vocal-on case is saved as a picture.
        if (c.vocal == 1.0f)
            saveSnapshot (image, "face-vocal");
    }
}

TEST (EditorFace, BadgeIsHiddenAtOpeningAndShowsOverTheLogoWhenVisible)
{
    EditorOnProcessor face;
    face.open();
    // The badge's bounds, as the construction test expects them.
    const juce::Rectangle<int> badgeArea (226, 6, 24, 24);

    ASSERT_NE (face.notificationButton(), nullptr);
    EXPECT_FALSE (face.notificationButton()->isVisible());

    const auto hidden = face.snapshot();

    // While hidden, no pure red shows anywhere in the badge's area.
    for (int y = badgeArea.getY(); y < badgeArea.getBottom(); ++y)
        for (int x = badgeArea.getX(); x < badgeArea.getRight(); ++x)
            ASSERT_NE (hidden.getPixelAt (x, y), juce::Colour (0xffff0000)) << x << ", " << y;

    face.notificationButton()->setVisible (true);
    const auto shown = face.snapshot();
    saveSnapshot (shown, "face-update-badge");

    // Once shown, the badge's red and white are at known points inside it.
    EXPECT_EQ (shown.getPixelAt (226 + 3, 6 + 12), juce::Colour (0xffff0000));
    EXPECT_EQ (shown.getPixelAt (226 + 12, 6 + 6), juce::Colour (0xffffffff));
    // Showing the badge changes nothing outside its own area.
    EXPECT_TRUE (badgeArea.contains (differenceBounds (hidden, shown)));
}

} // namespace casmira::test
