#pragma once

namespace casmira
{

/**
    Where things sit on the fixed 256 x 480 face, in editor pixels from its top-left corner.

    The face pictures are drawn around these places (tools/artwork reads this header too), so a
    place changes together with the artwork. Control sizes come from the pictures themselves.
*/
namespace FaceLayout
{
    constexpr int width = 256;
    constexpr int height = 480;

    /** The two meter columns, and the row at which the meter strip's top lands, so that its
        bottom row lands on y 386.
    */
    constexpr int leftMeterX = 47;
    constexpr int rightMeterX = 117;
    constexpr int meterStripTop = 87;

    /** The top row of the level readout's glyphs and the left edge of its first glyph place. */
    constexpr int readoutTop = 372;
    constexpr int readoutLeft = 177;

    struct Point
    {
        int x, y;
    };

    constexpr Point enableButton { 12, 12 };
    constexpr Point levelSlider { 180, 62 };
    constexpr int levelSliderHeight = 275;
    constexpr Point vocalButton { 130, 425 };
    constexpr Point logo { 85, 11 };
    constexpr Point badge { 226, 6 };
    constexpr int badgeSize = 24;
}

} // namespace casmira
