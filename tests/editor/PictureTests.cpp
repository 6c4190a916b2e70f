// The face pictures carry the sizes, formats and marks that the drawing code relies on.
#include "EditorTestSupport.h"
#include "editor/FacePictures.h"
#include "editor/FaceLayout.h"

#include <FacePictureData.h>

namespace casmira::test
{

namespace
{

    // One embedded picture: its bytes and length, and the width, height and colour type its PNG
    // header must state.
    struct PictureHeader
    {
        const char* name;
        const void* data;
        int size;
        juce::uint32 width, height;
        int colourType; // 2 = RGB, 6 = RGBA
    };

    // PNG stores header integers most significant byte first; the bytes 00 00 01 E0, for example,
    // give 480.
    juce::uint32 bigEndian32 (const juce::uint8* p)
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
    }

    using namespace FacePictureData;

    // The sizes here match those in DecodeThroughTheImageCacheAtTheirOwnSize, so the header and
    // the decoded image must agree.
    const PictureHeader expectedHeaders[] = {
        { "background", background_png, background_pngSize, 256, 480, 2 },
        { "background_vocal", background_vocal_png, background_vocal_pngSize, 256, 480, 2 },
        { "meter_strip", meter_strip_png, meter_strip_pngSize, 34, 300, 6 },
        { "digit_strip", digit_strip_png, digit_strip_pngSize, 16, 242, 6 },
        { "decimal_point", decimal_point_png, decimal_point_pngSize, 8, 22, 6 },
        { "enable_tick_strip", enable_tick_strip_png, enable_tick_strip_pngSize, 44, 88, 6 },
        { "vocal_tick_strip", vocal_tick_strip_png, vocal_tick_strip_pngSize, 109, 78, 6 },
        { "slider_thumb", slider_thumb_png, slider_thumb_pngSize, 55, 72, 6 },
        { "logo", logo_png, logo_pngSize, 164, 49, 6 },
    };

    // The only area where the two backgrounds may differ from each other.
    const juce::Rectangle<int> glowArea { 121, 416, 127, 57 }; // x 121..247, y 416..472
}

TEST (Pictures, HeadersGiveSizeEightBitChannelsColourTypeAndNoInterlace)
{
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    for (const auto& expected : expectedHeaders)
    {
        SCOPED_TRACE (expected.name);
        // The header chunk ends at byte 33 (an 8-byte signature, 4-byte length, 4-byte type, 13
        // bytes of data and a 4-byte CRC), so shorter data cannot hold the fields read below.
        ASSERT_GT (expected.size, 33);

        const auto* bytes = static_cast<const juce::uint8*> (expected.data);
        EXPECT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);
        // The first chunk's type follows the signature and its 4-byte length; width and height
        // come next at 16 and 20, then bit depth, colour type, compression, filter and interlace
        // at bytes 24 to 28.
        EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
        EXPECT_EQ (bigEndian32 (bytes + 16), expected.width);
        EXPECT_EQ (bigEndian32 (bytes + 20), expected.height);
        EXPECT_EQ (bytes[24], 8) << "bit depth";
        EXPECT_EQ (bytes[25], expected.colourType) << "colour type";
        EXPECT_EQ (bytes[28], 0) << "interlace";
    }
}

TEST (Pictures, DecodeThroughTheImageCacheAtTheirOwnSize)
{
    const std::pair<juce::Image, juce::Rectangle<int>> pictures[] = {
        { FacePictures::background(), { 256, 480 } },
        { FacePictures::vocalBackground(), { 256, 480 } },
        { FacePictures::meterStrip(), { 34, 300 } },
        { FacePictures::digitStrip(), { 16, 242 } },
        { FacePictures::decimalPoint(), { 8, 22 } },
        { FacePictures::enableTickStrip(), { 44, 88 } },
        { FacePictures::vocalTickStrip(), { 109, 78 } },
        { FacePictures::sliderThumb(), { 55, 72 } },
        { FacePictures::logo(), { 164, 49 } },
    };

    for (const auto& [picture, size] : pictures)
    {
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getBounds(), size);
    }

    // A second fetch is the cached picture, not a new decode.
    EXPECT_EQ (FacePictures::meterStrip().getPixelData(), FacePictures::meterStrip().getPixelData());
}

TEST (Pictures, BackgroundsHaveDarkLampWindowsWhereTheStripLampsLand)
{
    // Eleven windows per column, each starting 27 rows below the last, 13 rows tall and 34 wide,
    // which is the meter strip's width; k = 10, for example, covers rows 365 to 377 at x 47..80
    // and 117..150.
    for (const auto& background : { FacePictures::background(), FacePictures::vocalBackground() })
        for (int k = 0; k <= 10; ++k)
            for (int column : { 47, 117 })
                for (int y = 95 + 27 * k; y <= 107 + 27 * k; ++y)
                    for (int x = column; x < column + 34; ++x)
                        ASSERT_LE (brightestChannel (background.getPixelAt (x, y)), 43) << x << ", " << y;
}

TEST (Pictures, BackgroundsDifferOnlyInTheGlowAroundTheVocalButton)
{
    const auto normal = FacePictures::background();
    const auto vocal = FacePictures::vocalBackground();

    int differencesInside = 0;

    // Outside glowArea every pixel must match exactly; inside, the differing pixels are counted,
    // and more than 500 shows that the glow is really there.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const bool same = normal.getPixelAt (x, y) == vocal.getPixelAt (x, y);

            if (glowArea.contains (x, y))
                differencesInside += same ? 0 : 1;
            else
                ASSERT_TRUE (same) << x << ", " << y;
        }

    EXPECT_GT (differencesInside, 500);
    // (125, 444) lies inside glowArea, so the plain background is dark there and the vocal one
    // glows.
    EXPECT_TRUE (colourNear (normal.getPixelAt (125, 444), { 27, 28, 31 }));
    EXPECT_TRUE (colourNear (vocal.getPixelAt (125, 444), { 103, 52, 20 }));
}

TEST (Pictures, MeterStripLampsSitInTheirBandsWithTheirColours)
{
    const auto strip = FacePictures::meterStrip();
    const Rgb green { 131, 232, 123 }, yellow { 255, 220, 99 }, red { 255, 100, 91 };

    for (int lamp = 1; lamp <= 11; ++lamp)
    {
        SCOPED_TRACE ("lamp " + std::to_string (lamp));
        // Bands are 27 rows tall, counted up from the bottom of the 300-row strip: lamp 1 has band
        // 273 and opaque rows 278..290, while lamp 11 has band 3 and rows 7..21.
        const auto band = 300 - 27 * lamp;
        const auto first = lamp == 11 ? 4 : 5; // the top lamp is a little larger
        const auto last = lamp == 11 ? 18 : 17;

        for (int row = band + first; row <= band + last; ++row)
            for (int x = 0; x < 34; ++x)
                ASSERT_EQ (strip.getPixelAt (x, row).getAlpha(), 255) << x << ", " << row;

        // The sample is taken 11 rows into the band: red for lamp 11, yellow for lamps 8 to 10,
        // green for lamps 1 to 7.
        EXPECT_TRUE (colourNear (strip.getPixelAt (17, band + 11), lamp == 11 ? red : lamp >= 8 ? yellow
                                                                                                : green));
    }

    // Rows 0 to 2 lie above lamp 11's band.
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 34; ++x)
            ASSERT_EQ (strip.getPixelAt (x, row).getAlpha(), 0) << "never shown, so left clear";
}

TEST (Pictures, GlyphsTogglesAndThumbCarryTheirMarks)
{
    const auto digits = FacePictures::digitStrip();
    EXPECT_TRUE (colourNear (digits.getPixelAt (8, 230), { 255, 162, 67 }));
    EXPECT_EQ (digits.getPixelAt (8, 230).getAlpha(), 255);

    const auto point = FacePictures::decimalPoint();
    EXPECT_TRUE (colourNear (point.getPixelAt (3, 18), { 255, 168, 74 }));
    EXPECT_EQ (point.getPixelAt (3, 18).getAlpha(), 255);
    EXPECT_EQ (point.getPixelAt (3, 5).getAlpha(), 0) << "the dot sits on the baseline only";

    const auto enable = FacePictures::enableTickStrip();
    EXPECT_TRUE (colourNear (enable.getPixelAt (4, 22), { 88, 91, 96 }));
    EXPECT_TRUE (colourNear (enable.getPixelAt (4, 66), { 243, 137, 47 }));

    const auto vocal = FacePictures::vocalTickStrip();
    EXPECT_TRUE (colourNear (vocal.getPixelAt (4, 19), { 85, 88, 93 }));
    EXPECT_TRUE (colourNear (vocal.getPixelAt (11, 55), { 255, 169, 76 }));

    const auto thumb = FacePictures::sliderThumb();
    // Exact colour for the thumb's centre line; the row below it must be fully opaque.
    EXPECT_EQ (thumb.getPixelAt (27, 35), juce::Colour (18, 19, 20));
    EXPECT_EQ (thumb.getPixelAt (27, 36).getAlpha(), 255);
    EXPECT_TRUE (colourNear (thumb.getPixelAt (27, 20), { 125, 127, 131 }));
}

TEST (Pictures, LogoLeavesTheCornerUnderTheBadgeClear)
{
    const auto logo = FacePictures::logo();
    // The logo is placed at its layout position at its own size, which is how it lands on the
    // face.
    const juce::Rectangle<int> logoOnFace { FaceLayout::logo.x, FaceLayout::logo.y, logo.getWidth(), logo.getHeight() };
    const juce::Rectangle<int> badgeOnFace { FaceLayout::badge.x, FaceLayout::badge.y, FaceLayout::badgeSize, FaceLayout::badgeSize };
    // The overlap is shifted back by the logo's position, so the loop below reads it in the
    // picture's own coordinates.
    const auto corner = logoOnFace.getIntersection (badgeOnFace) - logoOnFace.getPosition();
    ASSERT_FALSE (corner.isEmpty());

    juce::String inked;

    for (int y = corner.getY(); y < corner.getBottom(); ++y)
        for (int x = corner.getX(); x < corner.getRight(); ++x)
            if (logo.getPixelAt (x, y).getAlpha() != 0)
                inked << "(" << x << ", " << y << ") ";

    // Each inked pixel in the corner is listed, so a failure shows where the badge would cover the
    // lettering.
    EXPECT_TRUE (inked.isEmpty()) << "the badge would cover the lettering at " << inked;

    // The lettering is all still there, just clear of the badge.
    int inkedColumns = 0;

    // A column counts once, at its first pixel that is more than half opaque; the break skips the
    // rest of that column.
    for (int x = 0; x < logo.getWidth(); ++x)
        for (int y = 0; y < logo.getHeight(); ++y)
            if (logo.getPixelAt (x, y).getAlpha() > 128)
            {
                ++inkedColumns;
                break;
            }

    // More than 100 of the logo's 164 columns must still carry ink.
    EXPECT_GT (inkedColumns, 100);
}

} // namespace casmira::test
