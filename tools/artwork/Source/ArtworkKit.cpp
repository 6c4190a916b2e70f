/*
  ==============================================================================

    ArtworkKit.cpp

  ==============================================================================
*/

#include "ArtworkKit.h"

#include <algorithm>
#include <cmath>

namespace casmira::artwork
{

using namespace juce;

//==============================================================================
CoverageMask::CoverageMask (int w, int h)
    : width (w), height (h), values ((size_t) (w * h), 0.0f)
{
}

// Lets the framework's anti-aliased fill do the rasterising: a white fill leaves each pixel's
// coverage in its single byte, which is then scaled to 0..1, so a pixel half inside the path reads
// about 128 and becomes about 0.5.
CoverageMask CoverageMask::fromPath (const Path& path, int w, int h)
{
    // The canvas starts cleared, so pixels the path does not touch read as zero coverage.
    Image canvas (Image::SingleChannel, w, h, true, SoftwareImageType());

    {
        // The Graphics context lives only inside this block, so all drawing is finished before the
        // pixels are read below.
        Graphics g (canvas);
        g.setColour (Colours::white);
        g.fillPath (path);
    }

    CoverageMask mask (w, h);
    const Image::BitmapData pixels (canvas, Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.set (x, y, (float) *pixels.getPixelPointer (x, y) / 255.0f);

    return mask;
}

float CoverageMask::get (int x, int y) const noexcept
{
    // Reading outside the mask gives zero, so blurred() can sample past the edges as if the mask
    // were padded with empty coverage.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0.0f;

    // Values are stored row by row: index = y * width + x.
    return values[(size_t) (y * width + x)];
}

void CoverageMask::set (int x, int y, float value) noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;

    values[(size_t) (y * width + x)] = value;
}

CoverageMask CoverageMask::blurred (float sigma, int radius) const
{
    // The kernel has 2 * radius + 1 taps; a radius of 2 gives five.
    std::vector<float> kernel ((size_t) (2 * radius + 1));
    float sum = 0.0f;

    for (int i = -radius; i <= radius; ++i)
    {
        // With sigma 1 the raw weights for offsets 0, 1 and 2 are 1, about 0.607 and about 0.135,
        // summing to about 2.484 over five taps.
        const auto weight = std::exp (-(float) (i * i) / (2.0f * sigma * sigma));
        kernel[(size_t) (i + radius)] = weight;
        sum += weight;
    }

    // Normalising makes the weights sum to 1, so a wide area of full coverage stays 1 away from
    // its edges; the centre weight in the example above becomes about 0.403.
    for (auto& weight : kernel)
        weight /= sum;

    // The blur is separable: a horizontal pass into this mask, then a vertical pass over it,
    // costing 2 * (2r + 1) reads per pixel instead of (2r + 1) squared.
    CoverageMask across (width, height);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float total = 0.0f;

            for (int i = -radius; i <= radius; ++i)
                total += kernel[(size_t) (i + radius)] * get (x + i, y);

            across.set (x, y, total);
        }

    CoverageMask result (width, height);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float total = 0.0f;

            for (int i = -radius; i <= radius; ++i)
                total += kernel[(size_t) (i + radius)] * across.get (x, y + i);

            result.set (x, y, total);
        }

    return result;
}

CoverageMask CoverageMask::maxWith (const CoverageMask& other) const
{
    // Both masks must have the same size; jassert checks this only in debug builds.
    jassert (other.width == width && other.height == height);
    // Starting from a copy carries over the size; every value is then replaced by the larger of
    // the pair.
    CoverageMask result (*this);

    for (size_t i = 0; i < values.size(); ++i)
        result.values[i] = std::max (values[i], other.values[i]);

    return result;
}

Image CoverageMask::toImage (Colour colour, float gain) const
{
    Image image (Image::ARGB, width, height, true, SoftwareImageType());

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Alpha is clamped to 1, so a gain above 1 saturates: a value of 0.5 with gain 1.5 and
            // an opaque colour gives 0.75, while 0.8 would give 1.2 and is cut to 1.
            const auto alpha = jlimit (0.0f, 1.0f, get (x, y) * gain * colour.getFloatAlpha());

            // Pixels with zero alpha keep the cleared image's transparent black.
            if (alpha > 0.0f)
                image.setPixelAt (x, y, colour.withAlpha (alpha));
        }

    return image;
}

//==============================================================================
static Typeface::Ptr loadTypefaceFile (const File& file)
{
    MemoryBlock data;

    // An unreadable or empty file gives a null pointer, which load() reports as failure.
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return {};

    return Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

bool ArtworkTypefaces::load()
{
    const File folder ("/usr/share/fonts/truetype/dejavu");

    regular = loadTypefaceFile (folder.getChildFile ("DejaVuSans.ttf"));
    bold = loadTypefaceFile (folder.getChildFile ("DejaVuSans-Bold.ttf"));

    return regular != nullptr && bold != nullptr;
}

//==============================================================================
Range<float> TextShape::getInkRange() const
{
    // The range comes from the outline's bounds, not from the pen advance, so side bearings are
    // left out.
    const auto bounds = path.getBounds();
    return { bounds.getX(), bounds.getRight() };
}

Path TextShape::centredOn (float x, float baselineY) const
{
    const auto ink = getInkRange();
    Path moved (path);
    // Ink from 1 to 11 centred on x = 50 is shifted by 44 and spans 45 to 55.
    moved.applyTransform (AffineTransform::translation (x - (ink.getStart() + ink.getEnd()) * 0.5f, baselineY));
    return moved;
}

Path TextShape::rightAlignedTo (float x, float baselineY) const
{
    Path moved (path);
    moved.applyTransform (AffineTransform::translation (x - getInkRange().getEnd(), baselineY));
    return moved;
}

Path TextShape::leftAlignedTo (float x, float baselineY) const
{
    Path moved (path);
    moved.applyTransform (AffineTransform::translation (x - getInkRange().getStart(), baselineY));
    return moved;
}

TextShape makeTextShape (const Typeface::Ptr& typeface, const String& text,
                         float capHeight, float tracking, float horizontalScale)
{
    // Lay the text out large, measure a capital H, and scale the outline down so
    // that the capitals come out exactly capHeight pixels tall.
    const Font font = Font (typeface).withHeight (200.0f);

    GlyphArrangement reference;
    reference.addLineOfText (font, "H", 0.0f, 0.0f);
    Path referencePath;
    reference.getGlyph (0).createPath (referencePath);
    // Glyph coordinates put the baseline at y = 0, with the capital's top above it at a negative
    // y; if the H reaches -140, a capHeight of 7 gives a scale of 0.05.
    const auto capUnits = -referencePath.getBounds().getY();
    const auto scale = capHeight / capUnits;

    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    TextShape shape;
    // Tracking is converted into layout units so that after the final scaling it is exactly
    // tracking pixels: 1.6 pixels at scale 0.05 becomes 32 units.
    const auto trackingUnits = tracking / (scale * horizontalScale);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        Path glyphPath;
        glyphs.getGlyph (i).createPath (glyphPath);
        // Glyph i is shifted by i steps, so the first gets no tracking and the last gets n - 1
        // steps.
        glyphPath.applyTransform (AffineTransform::translation ((float) i * trackingUnits, 0.0f));
        shape.path.addPath (glyphPath);
    }

    const auto numGlyphs = glyphs.getNumGlyphs();
    // The advance is the last glyph's right edge plus all the tracking; empty text gives 0.
    const auto advanceUnits = numGlyphs > 0 ? glyphs.getGlyph (numGlyphs - 1).getRight()
                                                  + (float) (numGlyphs - 1) * trackingUnits
                                            : 0.0f;

    // Width and height are scaled separately, so horizontalScale changes only the width and the
    // cap height stays exact.
    shape.path.applyTransform (AffineTransform::scale (scale * horizontalScale, scale));
    shape.advance = advanceUnits * scale * horizontalScale;
    return shape;
}

//==============================================================================
void addGrain (Image& image, Rectangle<int> area, int amplitude, int64 seed)
{
    // A fixed seed makes the grain identical on every run.
    Random random (seed);
    area = area.getIntersection (image.getBounds());

    const Image::BitmapData pixels (image, Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // The offset lies within -amplitude to +amplitude: an amplitude of 2 draws 0 to 4 and
            // subtracts 2.
            const auto offset = random.nextInt (2 * amplitude + 1) - amplitude;
            const auto colour = pixels.getPixelColour (x, y);

            auto shift = [offset] (uint8 value) {
                return (uint8) jlimit (0, 255, (int) value + offset);
            };

            pixels.setPixelColour (x, y, Colour (shift (colour.getRed()), shift (colour.getGreen()), shift (colour.getBlue()), colour.getAlpha()));
        }
}

bool writePng (const Image& image, const File& file)
{
    // An existing file is deleted first, because FileOutputStream writes onto the end of a file
    // that already exists.
    if (file.existsAsFile() && ! file.deleteFile())
        return false;

    FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    PNGImageFormat png;

    if (! png.writeImageToStream (image, stream))
        return false;

    // The stream is flushed before its status is checked, so a failed write shows up in the
    // result.
    stream.flush();
    return stream.getStatus().wasOk();
}

} // namespace casmira::artwork
