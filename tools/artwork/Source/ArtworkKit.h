/*
  ==============================================================================

    ArtworkKit.h
    Small drawing helpers for the artwork generator: coverage masks with a
    soft glow, text turned into pixel-aligned outlines, panel grain and PNG
    output. Everything here is deterministic: the same input gives the same
    pixels on every run.

  ==============================================================================
*/

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace casmira::artwork
{

//==============================================================================
/**
    A grey map of coverage values from 0 to 1, one per pixel.

    Shapes are rendered into a mask with the framework's anti-aliased path
    filling; the mask can then be blurred into a glow and turned into a
    coloured image with that coverage as its alpha.
*/
class CoverageMask
{
public:
    /** Creates an empty (all zero) mask. */
    CoverageMask (int width, int height);

    /** Renders a path, filled with the non-zero winding rule, into a new mask. */
    static CoverageMask fromPath (const juce::Path& path, int width, int height);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** Returns the value at (x, y), or 0 outside the mask. */
    float get (int x, int y) const noexcept;

    /** Sets the value at (x, y); positions outside the mask are ignored. */
    void set (int x, int y, float value) noexcept;

    /**
        Returns a copy blurred with a Gaussian kernel of the given sigma that is
        cut off after radius pixels on each side, so that the blur never reaches
        further than radius pixels from the original coverage.
    */
    CoverageMask blurred (float sigma, int radius) const;

    /** Returns the larger of the two masks at every pixel (same sizes only). */
    CoverageMask maxWith (const CoverageMask& other) const;

    /**
        Returns an ARGB image of the mask's size filled with the colour, whose
        alpha is the colour's alpha times gain times the mask value (limited to 1).
    */
    juce::Image toImage (juce::Colour colour, float gain = 1.0f) const;

private:
    int width, height;
    std::vector<float> values;
};

//==============================================================================
/** The typefaces used by the artwork, loaded from installed font files. */
struct ArtworkTypefaces
{
    juce::Typeface::Ptr regular; /**< DejaVu Sans (Book) */
    juce::Typeface::Ptr bold;    /**< DejaVu Sans Bold */

    /**
        Loads the typefaces straight from their files in the system font folder
        (Debian package fonts-dejavu-core), so that no font look-up by name can
        pick another face. Returns false and leaves the pointers null when a
        file cannot be read.
    */
    bool load();
};

//==============================================================================
/**
    A line of text as an outline, ready to be placed on a pixel grid: its
    baseline lies at y = 0 and the capitals reach exactly up to y = -capHeight,
    so that with an integer capHeight and an integer baseline position the flat
    tops and bottoms of the letters fall on pixel edges.
*/
struct TextShape
{
    juce::Path path;      /**< the letters, baseline at y = 0, pen starting at x = 0 */
    float advance = 0.0f; /**< the pen advance of the whole line, tracking included */

    /** The horizontal extent of the ink. */
    juce::Range<float> getInkRange() const;

    /** Returns the outline moved so that its ink is centred on x and its baseline lies on y. */
    juce::Path centredOn (float x, float baselineY) const;

    /** Returns the outline moved so that its ink ends at x and its baseline lies on y. */
    juce::Path rightAlignedTo (float x, float baselineY) const;

    /** Returns the outline moved so that its ink starts at x and its baseline lies on y. */
    juce::Path leftAlignedTo (float x, float baselineY) const;
};

/**
    Lays out a line of text with the typeface, scaled so that a capital H is
    capHeight pixels tall. tracking is extra space in pixels added after every
    character but the last; horizontalScale narrows (below 1) or widens the
    letters without changing their height.
*/
TextShape makeTextShape (const juce::Typeface::Ptr& typeface, const juce::String& text,
                         float capHeight, float tracking = 0.0f, float horizontalScale = 1.0f);

//==============================================================================
/**
    Adds a fine, fixed grain to the pixels of an image inside the area: every
    pixel's red, green and blue move together by a pseudo-random amount of at
    most amplitude levels, drawn from a generator started with the seed.
*/
void addGrain (juce::Image& image, juce::Rectangle<int> area, int amplitude, juce::int64 seed);

/** Writes an image as a PNG file, replacing any existing file. Returns true on success. */
bool writePng (const juce::Image& image, const juce::File& file);

} // namespace casmira::artwork
