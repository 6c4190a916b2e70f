#include "editor/FacePainting.h"

#include "editor/FaceLayout.h"
#include "editor/FacePictures.h"

#include <charconv>

namespace casmira
{

namespace
{
    constexpr int lampsPerStrip = 11;
    constexpr int readoutLength = 5;
    constexpr int glyphRowsInStrip = 11;
    constexpr int minusRow = 10;

    int digitStripRow (char character)
    {
        if (character >= '0' && character <= '9')
            return character - '0';

        return character == '-' ? minusRow : 0;
    }

    void paintReadoutGlyph (juce::Graphics& g, int x, char character)
    {
        if (character == '.')
        {
            const auto point = FacePictures::decimalPoint();
            g.drawImage (point, x, FaceLayout::readoutTop, point.getWidth(), point.getHeight(), 0, 0, point.getWidth(), point.getHeight());
            return;
        }

        const auto strip = FacePictures::digitStrip();
        const auto rowHeight = strip.getHeight() / glyphRowsInStrip;
        g.drawImage (strip, x, FaceLayout::readoutTop, strip.getWidth(), rowHeight,
                     0, digitStripRow (character) * rowHeight, strip.getWidth(), rowHeight);
    }
}

//==============================================================================
void FacePainting::paintBackground (juce::Graphics& g, bool vocal)
{
    const auto background = vocal ? FacePictures::vocalBackground() : FacePictures::background();
    g.drawImage (background, 0, 0, FaceLayout::width, FaceLayout::height, 0, 0, background.getWidth(), background.getHeight());
}

void FacePainting::paintMeter (juce::Graphics& g, int x, double step)
{
    const auto strip = FacePictures::meterStrip();
    const auto width = strip.getWidth();
    const auto height = strip.getHeight();
    const auto rowsPerLamp = height / lampsPerStrip;

    // Steps are whole numbers from 0 to 11; anything else must not stretch the strip
    // or reach undefined conversions.
    if (! (step > 0.0))
        return;

    const auto rows = (int) juce::jmin ((double) rowsPerLamp * step, (double) height);

    // The bottom rows of the strip, so its last row always lands on the face's row 386.
    g.drawImage (strip, x, FaceLayout::meterStripTop + height - rows, width, rows, 0, height - rows, width, rows);
}

void FacePainting::paintLevelReadout (juce::Graphics& g, double levelDb)
{
    // Room for any double in fixed notation. to_chars never allocates and always writes a
    // point, whatever locale the host has set.
    char text[330];
    const auto result = std::to_chars (std::begin (text), std::end (text), levelDb, std::chars_format::fixed, 1);

    if (result.ec != std::errc())
        return;

    const auto length = juce::jmin ((int) (result.ptr - text), readoutLength);

    if (length <= 0)
        return;

    const auto digitWidth = FacePictures::digitStrip().getWidth();
    auto x = FaceLayout::readoutLeft + (readoutLength - length) * digitWidth;

    for (int i = 0; i < length; ++i)
    {
        if (i > 0)
            x += text[i - 1] == '.' ? FacePictures::decimalPoint().getWidth() : digitWidth;

        paintReadoutGlyph (g, x, text[i]);
    }
}

} // namespace casmira
