/*
  ==============================================================================

    FacePictures.cpp
    Draws the nine pictures of the editor's face.

    Lettering: DejaVu Sans and DejaVu Sans Bold (Debian package
    fonts-dejavu-core), loaded from their font files and drawn as outlines,
    so the text is baked into the pictures and the face needs no font at
    run time.

  ==============================================================================
*/

#include "FacePictures.h"

namespace casmira::artwork
{

using namespace juce;

//==============================================================================
namespace Palette
{
    const Colour panelTop { 0xff2f3135 };
    const Colour panelBottom { 0xff1b1c1f };
    const Colour recess { 0xff0c0d0e };
    const Colour bezel { 0xff131416 };
    const Colour label { 0xff9ea1a7 };
    const Colour caption { 0xff80848b };
    const Colour faint { 0xff5b5e64 };

    const Colour accent { 0xffff8a1e };
    const Colour accentGlow { 0xffff6400 };
    const Colour glyphTop { 0xffffb860 };
    const Colour glyphBottom { 0xffff8d26 };

    const Colour lampGreen { 0xff63e35a };
    const Colour lampYellow { 0xffffd43a };
    const Colour lampRed { 0xffff3d30 };

    const Colour labelRed { 0xffd8685f };
    const Colour labelYellow { 0xffcfb266 };
}

//==============================================================================
int FaceMarks::thumbOffsetForValue (double value)
{
    // The slider's look-and-feel: thumb radius 9 and a 257 pixel track in a
    // 275 pixel slider, a 72 pixel thumb picture, computed in single precision.
    const float radius = 9.0f;
    const float maxSliderPos = 266.0f;
    const float sliderPos = 9.0f + (float) (1.0 - value) * 257.0f;
    const float y = ((maxSliderPos - 36.0f - radius) / (radius + maxSliderPos)) * sliderPos - radius;
    return (int) y;
}

/** The meter lamp colour of lamp i (1 = bottom, 11 = top). */
static Colour lampColour (int lamp)
{
    if (lamp == 11)
        return Palette::lampRed;

    if (lamp >= 8)
        return Palette::lampYellow;

    return Palette::lampGreen;
}

/** Draws a glowing shape into the cell: a soft glow under a core filled with a top-to-bottom gradient. */
static void drawGlowingShape (Graphics& g, const Path& shape, Rectangle<int> cell,
                              Colour coreTop, Colour coreBottom, Colour glow,
                              float sigma, int radius, float glowGain)
{
    // shape is given in cell coordinates; all drawing stays inside the cell.
    const auto mask = CoverageMask::fromPath (shape, cell.getWidth(), cell.getHeight());
    const auto glowImage = mask.blurred (sigma, radius).toImage (glow, glowGain);

    Image core (Image::ARGB, cell.getWidth(), cell.getHeight(), true, SoftwareImageType());

    {
        Graphics cg (core);
        const auto bounds = shape.getBounds();
        cg.setGradientFill (ColourGradient (coreTop, 0.0f, bounds.getY(), coreBottom, 0.0f, bounds.getBottom(), false));
        cg.fillPath (shape);
    }

    // images are drawn with the opacity of the current colour, so make it opaque
    Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImageAt (glowImage, cell.getX(), cell.getY());
    g.drawImageAt (core, cell.getX(), cell.getY());
}

/** A dark recess cut into the panel: shadowed upper wall, lit lower lip. */
static void drawRecess (Graphics& g, Rectangle<float> area, float corner, Colour fill = Palette::recess)
{
    g.setColour (Colours::white.withAlpha (0.075f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);

    g.setColour (Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (area.translated (0.0f, -1.0f), corner);

    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);

    Path inside;
    inside.addRoundedRectangle (area, corner);

    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (inside);
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.55f), 0.0f, area.getY(),
                                       Colours::transparentBlack, 0.0f, area.getY() + 5.0f, false));
    g.fillRect (area);
}

/** A raised, lightly brushed plate face with a soft top sheen and a thin dark edge. */
static void drawPlate (Graphics& g, Rectangle<float> area, float corner, Colour top, Colour bottom,
                       float sheen, Colour edge)
{
    g.setGradientFill (ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);

    g.setGradientFill (ColourGradient (Colours::white.withAlpha (sheen), 0.0f, area.getY(),
                                       Colours::white.withAlpha (0.0f), 0.0f, area.getY() + area.getHeight() * 0.45f, false));
    g.fillRoundedRectangle (area.reduced (1.0f), corner - 1.0f);

    g.setColour (edge);
    g.drawRoundedRectangle (area.reduced (0.5f), corner - 0.5f, 1.0f);

    // one bright row just inside the top edge
    g.setColour (Colours::white.withAlpha (sheen * 0.9f));
    g.fillRect (area.getX() + corner, area.getY() + 1.0f, area.getWidth() - 2.0f * corner, 1.0f);
}

/** Engraved lettering: dark letters with a faint highlight one pixel below them. */
static void drawEngraved (Graphics& g, const Path& letters, Colour colour, float highlight)
{
    g.setColour (Colours::white.withAlpha (highlight));
    g.fillPath (letters, AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (letters);
}

/** Printed lettering on the panel: the letters with a dark shadow one pixel below. */
static void drawPrinted (Graphics& g, const Path& letters, Colour colour)
{
    g.setColour (Colours::black.withAlpha (0.55f));
    g.fillPath (letters, AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (letters);
}

//==============================================================================
static void paintPanel (Graphics& g)
{
    const auto w = (float) FaceMarks::faceWidth;
    const auto h = (float) FaceMarks::faceHeight;

    g.setGradientFill (ColourGradient (Palette::panelTop, 0.0f, 0.0f, Palette::panelBottom, 0.0f, h, false));
    g.fillAll();

    // a broad, soft sheen from the upper left
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.045f), w * 0.3f, -40.0f,
                                       Colours::white.withAlpha (0.0f), w * 0.3f, 320.0f, true));
    g.fillAll();
}

static void paintBevel (Graphics& g)
{
    const int w = FaceMarks::faceWidth;
    const int h = FaceMarks::faceHeight;

    g.setColour (Colours::white.withAlpha (0.10f));
    g.fillRect (0, 0, w, 1);
    g.setColour (Colours::white.withAlpha (0.05f));
    g.fillRect (0, 1, 1, h - 1);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.fillRect (w - 1, 1, 1, h - 1);
    g.fillRect (0, h - 1, w, 1);
}

/** A groove engraved into the panel: a dark row with a lit row below. */
static void paintGroove (Graphics& g, int x, int y, int width)
{
    g.setColour (Colours::black.withAlpha (0.45f));
    g.fillRect (x, y, width, 1);
    g.setColour (Colours::white.withAlpha (0.06f));
    g.fillRect (x, y + 1, width, 1);
}

static void paintMeterSection (Graphics& g, const ArtworkTypefaces& type)
{
    using namespace FaceMarks;

    // the bezel around both lamp columns
    const Rectangle<float> bezel (37.0f, 84.0f, 124.0f, 304.0f);
    drawRecess (g, bezel, 6.0f, Palette::bezel);

    for (int k = 0; k < lampCount; ++k)
    {
        const int lamp = lampCount - k;
        const int top = lampWindowTop (k);
        const auto unlit = Palette::recess.interpolatedWith (lampColour (lamp), 0.10f);

        for (const int x : { leftMeterX, rightMeterX })
        {
            g.setColour (unlit);
            g.fillRect (x, top, lampWidth, lampHeight);

            g.setColour (Colours::black.withAlpha (0.45f));
            g.fillRect (x, top, lampWidth, 1);
            g.setColour (Colours::white.withAlpha (0.035f));
            g.fillRect (x, top + lampHeight - 1, lampWidth, 1);
        }
    }

    // the scale between the columns, each label centred on its lamp row
    static const char* const labels[] = { "+3", "0", "-3", "-6", "-9", "-12", "-18", "-24", "-36", "-48", "INF" };
    const float centreX = (float) (leftMeterX + lampWidth + rightMeterX) * 0.5f;

    for (int k = 0; k < lampCount; ++k)
    {
        const int lamp = lampCount - k;
        const auto colour = lamp == 11  ? Palette::labelRed
                            : lamp >= 8 ? Palette::labelYellow
                                        : Palette::label;

        const auto text = String (labels[k]).replace ("-", String::charToString ((juce_wchar) 0x2212));
        const auto shape = makeTextShape (type.bold, text, 7.0f, 0.3f, 0.92f);
        drawPrinted (g, shape.centredOn (centreX, (float) (lampWindowTop (k) + 10)), colour);

        const int tickY = lampWindowTop (k) + 6;
        g.setColour (colour.withAlpha (0.35f));
        g.fillRect (leftMeterX + lampWidth + 2, tickY, 3, 1);
        g.fillRect (rightMeterX - 5, tickY, 3, 1);
    }

    // channel captions above the bezel
    const auto captionL = makeTextShape (type.bold, "L", 7.0f);
    const auto captionR = makeTextShape (type.bold, "R", 7.0f);
    const auto captionDb = makeTextShape (type.bold, "dB", 7.0f, 0.5f);
    drawPrinted (g, captionL.centredOn ((float) leftMeterX + lampWidth * 0.5f, 79.0f), Palette::caption);
    drawPrinted (g, captionR.centredOn ((float) rightMeterX + lampWidth * 0.5f, 79.0f), Palette::caption);
    drawPrinted (g, captionDb.centredOn (centreX, 79.0f), Palette::faint);
}

static void paintFaderSection (Graphics& g, const ArtworkTypefaces& type)
{
    using namespace FaceMarks;

    // the thumb's cap is centred on picture column 27
    const int slotCentre = slider.getX() + 27;
    const Rectangle<float> slot ((float) slotCentre - 3.0f, 86.0f, 7.0f, 226.0f);

    struct Mark
    {
        float db;
        const char* text;
    };
    static const Mark marks[] = { { 3.0f, "+3" }, { 0.0f, "0" }, { -3.0f, "-3" }, { -6.0f, "-6" }, { -9.0f, "-9" }, { -12.0f, "-12" } };

    for (const auto& mark : marks)
    {
        const auto value = (mark.db + 12.0) / 15.0;
        const int y = slider.getY() + thumbOffsetForValue (value) + thumbLineRow;
        const bool unity = mark.db == 0.0f;
        const auto colour = unity ? Palette::accent.withMultipliedBrightness (0.85f) : Palette::faint;

        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillRect (slotCentre - (unity ? 20 : 17), y + 1, unity ? 14 : 11, 1);
        g.fillRect (slotCentre + 7, y + 1, unity ? 14 : 11, 1);
        g.setColour (colour);
        g.fillRect (slotCentre - (unity ? 20 : 17), y, unity ? 14 : 11, 1);
        g.fillRect (slotCentre + 7, y, unity ? 14 : 11, 1);

        const auto text = String (mark.text).replace ("-", String::charToString ((juce_wchar) 0x2212));
        const auto shape = makeTextShape (type.bold, text, 6.0f, 0.3f, 0.9f);
        drawPrinted (g, shape.rightAlignedTo (252.0f, (float) y + 3.0f), unity ? Palette::accent : Palette::label.darker (0.15f));
    }

    drawRecess (g, slot, 3.5f, Colour (0xff070708));
}

static void paintReadoutSection (Graphics& g, const ArtworkTypefaces& type)
{
    using namespace FaceMarks;

    const auto window = readoutWindow.toFloat();
    const auto caption = makeTextShape (type.bold, "OUTPUT", 7.0f, 1.6f);
    drawPrinted (g, caption.centredOn (window.getCentreX(), 362.0f), Palette::caption);

    drawRecess (g, window, 4.0f, Colour (0xff0d0a08));

    // a faint warm cast behind the glyphs, as if behind a tinted filter
    g.setGradientFill (ColourGradient (Palette::accentGlow.withAlpha (0.05f), window.getCentreX(), window.getCentreY(),
                                       Palette::accentGlow.withAlpha (0.0f), window.getRight(), window.getCentreY(), true));
    g.fillRect (window.reduced (2.0f));
}

static void paintButtonRecesses (Graphics& g)
{
    using namespace FaceMarks;

    drawRecess (g, enableButton.toFloat().expanded (2.0f), 9.0f);
    drawRecess (g, vocalButton.toFloat().expanded (2.0f), 9.0f);
}

static void paintLowerSection (Graphics& g, const ArtworkTypefaces& type)
{
    paintGroove (g, 12, 410, 232);

    const auto caption = makeTextShape (type.bold, "MODE", 7.0f, 1.6f);
    drawPrinted (g, caption.rightAlignedTo (116.0f, 448.0f), Palette::caption);
}

Image createBackground (const ArtworkTypefaces& type)
{
    Image image (Image::RGB, FaceMarks::faceWidth, FaceMarks::faceHeight, true, SoftwareImageType());

    {
        Graphics g (image);
        paintPanel (g);
    }

    addGrain (image, image.getBounds(), 2, 0x43a5317a);

    {
        Graphics g (image);
        paintBevel (g);
        paintButtonRecesses (g);
        paintMeterSection (g, type);
        paintFaderSection (g, type);
        paintReadoutSection (g, type);
        paintLowerSection (g, type);
    }

    return image;
}

Image createVocalBackground (const ArtworkTypefaces&, const Image& background)
{
    using namespace FaceMarks;

    auto image = background.createCopy();
    Graphics g (image);

    // Everything of vocal mode stays inside this area: the rest of the face is
    // the normal background, pixel for pixel.
    g.reduceClipRegion (vocalGlowArea);

    const auto window = vocalButton.toFloat().expanded (2.0f);
    Path rim;
    rim.addRoundedRectangle (window.expanded (0.5f), 9.5f);

    Path ring;
    PathStrokeType (2.0f).createStrokedPath (ring, rim);

    const auto mask = CoverageMask::fromPath (ring, faceWidth, faceHeight);
    g.setOpacity (1.0f);
    g.drawImageAt (mask.blurred (2.6f, 7).toImage (Palette::accentGlow, 1.5f), 0, 0);

    g.setColour (Palette::accent.withAlpha (0.9f));
    g.strokePath (rim, PathStrokeType (1.0f));

    return image;
}

//==============================================================================
Image createMeterStrip()
{
    Image image (Image::ARGB, FaceMarks::lampWidth, 300, true, SoftwareImageType());
    Graphics g (image);

    for (int lamp = 1; lamp <= 11; ++lamp)
    {
        const int band = 300 - 27 * lamp;
        const bool top = lamp == 11;
        const int lightTop = band + (top ? 4 : 5);
        const int lightRows = top ? 15 : 13;
        const auto colour = lampColour (lamp);
        const float w = (float) FaceMarks::lampWidth;

        // the faint glow one row beyond the light
        ColourGradient halo (colour.withAlpha (0.16f), 0.0f, 0.0f, colour.withAlpha (0.16f), w, 0.0f, false);
        halo.addColour (0.5, colour.withAlpha (0.34f));
        g.setGradientFill (halo);
        g.fillRect (0, lightTop - 1, FaceMarks::lampWidth, 1);
        g.fillRect (0, lightTop + lightRows, FaceMarks::lampWidth, 1);

        // the light itself: bright top, full colour in the middle, a little deeper below
        const Rectangle<float> light (0.0f, (float) lightTop, w, (float) lightRows);
        ColourGradient body (colour.interpolatedWith (Colours::white, 0.45f), 0.0f, light.getY(),
                             colour.darker (0.35f), 0.0f, light.getBottom(), false);
        body.addColour (0.35, colour.interpolatedWith (Colours::white, 0.12f));
        body.addColour (0.7, colour);
        g.setGradientFill (body);
        g.fillRect (light);

        // hotter in the middle, cooler at the ends
        ColourGradient across (Colours::black.withAlpha (0.22f), 0.0f, 0.0f, Colours::black.withAlpha (0.22f), w, 0.0f, false);
        across.addColour (0.2, Colours::transparentBlack);
        across.addColour (0.5, Colours::white.withAlpha (0.16f));
        across.addColour (0.8, Colours::transparentBlack);
        g.setGradientFill (across);
        g.fillRect (light);

        // a crisp specular row under the top edge
        g.setColour (Colours::white.withAlpha (0.35f));
        g.fillRect (2.0f, light.getY() + 1.0f, w - 4.0f, 1.0f);
    }

    return image;
}

//==============================================================================
namespace GlyphCell
{
    constexpr int width = 16;
    constexpr int height = 22;
    constexpr float capTop = 2.0f;    // digits reach from row 2 ...
    constexpr float baseline = 21.0f; // ... down to row 20
    constexpr float inkWidth = 12.0f; // columns 2 to 13
    constexpr float glowSigma = 1.0f;
    constexpr int glowRadius = 2; // the glow ends two pixels from the ink
    constexpr float glowGain = 1.25f;
}

Image createDigitStrip (const ArtworkTypefaces& type)
{
    using namespace GlyphCell;

    Image image (Image::ARGB, width, height * 11, true, SoftwareImageType());
    Graphics g (image);

    // narrow the digits just enough for the widest to fit its 12 columns
    float widest = 0.0f;

    for (int digit = 0; digit <= 9; ++digit)
        widest = jmax (widest, makeTextShape (type.bold, String (digit), baseline - capTop).getInkRange().getLength());

    const auto narrowing = jmin (1.0f, inkWidth / widest);

    for (int digit = 0; digit <= 9; ++digit)
    {
        const auto shape = makeTextShape (type.bold, String (digit), baseline - capTop, 0.0f, narrowing);
        const auto reference = makeTextShape (type.bold, "0", baseline - capTop, 0.0f, narrowing);

        // tabular placement: every digit sits where the zero's ink would be centred
        Path outline (shape.path);
        const auto zeroInk = reference.getInkRange();
        outline.applyTransform (AffineTransform::translation ((float) width * 0.5f - (zeroInk.getStart() + zeroInk.getEnd()) * 0.5f,
                                                              baseline));

        drawGlowingShape (g, outline, { 0, digit * height, width, height },
                          Palette::glyphTop, Palette::glyphBottom, Palette::accentGlow,
                          glowSigma, glowRadius, glowGain);
    }

    // the minus sign: a bar over rows 9 to 11, its glow from row 7 to row 13
    Path minus;
    minus.addRectangle (3.0f, 9.0f, 10.0f, 3.0f);
    drawGlowingShape (g, minus, { 0, 10 * height, width, height },
                      Palette::glyphTop, Palette::glyphBottom, Palette::accentGlow,
                      glowSigma, glowRadius, glowGain);

    return image;
}

Image createDecimalPoint()
{
    using namespace GlyphCell;

    Image image (Image::ARGB, 8, height, true, SoftwareImageType());
    Graphics g (image);

    // a rounded square dot on the digits' baseline: rows 17 to 20, glow from row 15
    Path dot;
    dot.addRoundedRectangle (2.0f, 17.0f, 4.0f, 4.0f, 1.0f);
    drawGlowingShape (g, dot, { 0, 0, 8, height },
                      Palette::glyphTop, Palette::glyphBottom, Palette::accentGlow,
                      glowSigma, glowRadius, glowGain);

    return image;
}

//==============================================================================
static Path makeBolt (float top)
{
    Path bolt;
    bolt.startNewSubPath (25.5f, top + 7.0f);
    bolt.lineTo (13.5f, top + 24.5f);
    bolt.lineTo (20.5f, top + 24.5f);
    bolt.lineTo (17.0f, top + 37.0f);
    bolt.lineTo (30.5f, top + 18.5f);
    bolt.lineTo (23.5f, top + 18.5f);
    bolt.lineTo (28.0f, top + 7.0f);
    bolt.closeSubPath();
    return bolt;
}

Image createEnableTickStrip()
{
    Image image (Image::ARGB, 44, 88, true, SoftwareImageType());
    Graphics g (image);

    // off: a grey plate with the bolt pressed into it
    drawPlate (g, { 0.0f, 0.0f, 44.0f, 44.0f }, 7.0f, Colour (0xff6b6e73), Colour (0xff46494d), 0.16f,
               Colours::black.withAlpha (0.6f));
    drawEngraved (g, makeBolt (0.0f), Colour (0xff34363a), 0.16f);

    // on: the plate lit orange from within, the bolt glowing white-hot
    drawPlate (g, { 0.0f, 44.0f, 44.0f, 44.0f }, 7.0f, Colour (0xffffac45), Colour (0xffe85f0c), 0.28f,
               Colour (0xff9a3a06).withAlpha (0.8f));

    {
        ColourGradient inner (Colours::white.withAlpha (0.18f), 22.0f, 66.0f, Colours::transparentWhite, 22.0f, 88.0f, true);
        g.setGradientFill (inner);
        g.fillRoundedRectangle ({ 1.0f, 45.0f, 42.0f, 42.0f }, 6.0f);
    }

    drawGlowingShape (g, makeBolt (0.0f), { 0, 44, 44, 44 },
                      Colour (0xffffffff), Colour (0xfffff1d6), Colour (0xfffff0b0),
                      2.2f, 6, 1.3f);

    return image;
}

//==============================================================================
/** Three arcs on each side of a word, like sound spreading out from it. */
static Path makeWaves (Range<float> word, float centreY)
{
    Path waves;
    const float spread = 0.72f;

    for (const float radius : { 5.5f, 9.5f, 13.5f })
    {
        waves.addCentredArc (word.getStart() - 1.0f, centreY, radius, radius, 0.0f,
                             MathConstants<float>::pi * 1.5f - spread, MathConstants<float>::pi * 1.5f + spread, true);
        waves.addCentredArc (word.getEnd() + 1.0f, centreY, radius, radius, 0.0f,
                             MathConstants<float>::halfPi - spread, MathConstants<float>::halfPi + spread, true);
    }

    Path stroked;
    PathStrokeType (1.7f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (stroked, waves);
    return stroked;
}

Image createVocalTickStrip (const ArtworkTypefaces& type)
{
    constexpr int width = 109;
    constexpr int half = 39;
    constexpr float capHeight = 10.0f;
    constexpr float tracking = 1.6f;

    Image image (Image::ARGB, width, 2 * half, true, SoftwareImageType());
    Graphics g (image);

    const auto off = makeTextShape (type.bold, "VOICE", capHeight, tracking);
    const auto on = makeTextShape (type.bold, "VOCAL", capHeight, tracking);

    // both states keep their arcs in the same place, around the wider word
    const float centreX = (float) width * 0.5f;
    const float wordWidth = jmax (off.getInkRange().getLength(), on.getInkRange().getLength());
    const Range<float> word (centreX - wordWidth * 0.5f, centreX + wordWidth * 0.5f);
    const float baseline = 19.0f + capHeight * 0.5f + 0.5f;

    // off: grey plate, dark lettering
    drawPlate (g, { 0.0f, 0.0f, (float) width, (float) half }, 7.0f, Colour (0xff66696e), Colour (0xff45484c), 0.15f,
               Colours::black.withAlpha (0.6f));
    drawEngraved (g, off.centredOn (centreX, baseline), Colour (0xff222427), 0.16f);
    drawEngraved (g, makeWaves (word, 19.5f), Colour (0xff2c2e31), 0.12f);

    // on: dark plate, lettering and arcs glowing orange
    drawPlate (g, { 0.0f, (float) half, (float) width, (float) half }, 7.0f, Colour (0xff222326), Colour (0xff151618), 0.06f,
               Colours::black.withAlpha (0.7f));

    Path lit (on.centredOn (centreX, baseline));
    lit.addPath (makeWaves (word, 19.5f));
    drawGlowingShape (g, lit, { 0, half, width, half },
                      Palette::glyphTop, Palette::glyphBottom, Palette::accentGlow, 1.6f, 4, 1.1f);

    return image;
}

//==============================================================================
Image createSliderThumb()
{
    Image image (Image::ARGB, 55, 72, true, SoftwareImageType());
    Graphics g (image);

    const Rectangle<float> cap (6.0f, 2.0f, 43.0f, 68.0f);
    const float corner = 4.0f;

    // the shadow falls to the right and a little below
    {
        Path shadowShape;
        shadowShape.addRoundedRectangle (cap.translated (3.0f, 2.0f), corner);
        const auto shadow = CoverageMask::fromPath (shadowShape, 55, 72).blurred (1.8f, 4);
        g.setOpacity (1.0f);
        g.drawImageAt (shadow.toImage (Colours::black, 0.75f), 0, 0);
    }

    Path body;
    body.addRoundedRectangle (cap, corner);

    // two facets meeting at the line: the upper one catches the light
    const float lineY = (float) thumbLineRow;
    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (body);

        g.setGradientFill (ColourGradient (Colour (0xffb4b7bc), 0.0f, cap.getY(), Colour (0xff7d8085), 0.0f, lineY, false));
        g.fillRect (cap.withBottom (lineY));
        g.setGradientFill (ColourGradient (Colour (0xff92959a), 0.0f, lineY, Colour (0xff5c5f64), 0.0f, cap.getBottom(), false));
        g.fillRect (cap.withTop (lineY));

        // a soft shade down the right-hand side of the cap
        g.setGradientFill (ColourGradient (Colours::transparentBlack, cap.getRight() - 12.0f, 0.0f,
                                           Colours::black.withAlpha (0.22f), cap.getRight(), 0.0f, false));
        g.fillRect (cap);

        // fine grip ridges on both facets
        for (int y = 8; y <= 28; y += 4)
        {
            g.setColour (Colours::black.withAlpha (0.16f));
            g.fillRect (cap.getX() + 4.0f, (float) y, cap.getWidth() - 8.0f, 1.0f);
            g.setColour (Colours::white.withAlpha (0.14f));
            g.fillRect (cap.getX() + 4.0f, (float) y + 1.0f, cap.getWidth() - 8.0f, 1.0f);
        }

        for (int y = 43; y <= 63; y += 4)
        {
            g.setColour (Colours::black.withAlpha (0.16f));
            g.fillRect (cap.getX() + 4.0f, (float) y, cap.getWidth() - 8.0f, 1.0f);
            g.setColour (Colours::white.withAlpha (0.10f));
            g.fillRect (cap.getX() + 4.0f, (float) y + 1.0f, cap.getWidth() - 8.0f, 1.0f);
        }

        // the dark line across the middle, rows 35 and 36, lit just below
        g.setColour (Colour (0xff121314));
        g.fillRect (cap.getX(), lineY, cap.getWidth(), 2.0f);
        g.setColour (Colours::white.withAlpha (0.30f));
        g.fillRect (cap.getX(), lineY + 2.0f, cap.getWidth(), 1.0f);

        // bright top edge
        g.setColour (Colours::white.withAlpha (0.45f));
        g.fillRect (cap.getX() + corner, cap.getY() + 1.0f, cap.getWidth() - 2.0f * corner, 1.0f);
    }

    g.setColour (Colours::black.withAlpha (0.65f));
    g.strokePath (body, PathStrokeType (1.0f), AffineTransform());

    return image;
}

//==============================================================================
namespace
{
    /** The logo's pixels that the update badge lies over, in logo pixels. */
    Rectangle<int> logoCornerUnderBadge()
    {
        return FaceMarks::logo.getIntersection (FaceMarks::badge) - FaceMarks::logo.getPosition();
    }

    bool isClear (const Image& image, Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    /** The logo with the name's ink starting at the given offset from its centred place. */
    Image drawLogo (const ArtworkTypefaces& type, float shiftLeft)
    {
        constexpr int width = 164;
        constexpr int height = 49;

        Image image (Image::ARGB, width, height, true, SoftwareImageType());
        Graphics g (image);

        constexpr float capHeight = 21.0f;
        constexpr float tracking = -0.4f;
        constexpr float baseline = 32.0f;

        // the name with a dotless i, whose dot is an orange light of its own
        const String name = String ("Casm") + String::charToString ((juce_wchar) 0x0131) + "ra";
        const auto word = makeTextShape (type.bold, name, capHeight, tracking);
        const auto prefix = makeTextShape (type.bold, "Casm", capHeight, tracking);
        const auto stem = makeTextShape (type.bold, String::charToString ((juce_wchar) 0x0131), capHeight);

        const float left = std::round ((float) width * 0.5f - word.getInkRange().getLength() * 0.5f - word.getInkRange().getStart()) - shiftLeft;
        Path letters (word.path);
        letters.applyTransform (AffineTransform::translation (left, baseline));

        const auto stemInk = stem.getInkRange();
        const float dotX = left + prefix.advance + tracking + (stemInk.getStart() + stemInk.getEnd()) * 0.5f;
        const float dotSize = stemInk.getLength();
        const float dotY = baseline - capHeight - 1.0f - dotSize * 0.5f;

        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillPath (letters, AffineTransform::translation (0.0f, 1.0f));
        g.setGradientFill (ColourGradient (Colour (0xfff4f4f6), 0.0f, baseline - capHeight, Colour (0xffc3c6cc), 0.0f, baseline, false));
        g.fillPath (letters);

        Path dot;
        dot.addEllipse (dotX - dotSize * 0.5f, dotY - dotSize * 0.5f, dotSize, dotSize);
        drawGlowingShape (g, dot, { 0, 0, width, height },
                          Colour (0xffffc27a), Palette::accent, Palette::accentGlow, 1.6f, 4, 1.0f);

        const auto tagline = makeTextShape (type.regular, "AUTO LEVELER", 6.0f, 2.6f);
        const auto tagPath = tagline.centredOn (std::round ((float) width * 0.5f), baseline + 10.0f);
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillPath (tagPath, AffineTransform::translation (0.0f, 1.0f));
        g.setColour (Palette::accent.withMultipliedSaturation (0.55f).withMultipliedBrightness (0.8f));
        g.fillPath (tagPath);

        return image;
    }
}

Image createLogo (const ArtworkTypefaces& type)
{
    // The update badge sits on the logo's top-right corner: the name moves left, a whole pixel
    // at a time, until none of it lies under the badge.
    const auto corner = logoCornerUnderBadge();

    for (float shiftLeft = 0.0f;; shiftLeft += 1.0f)
    {
        auto image = drawLogo (type, shiftLeft);

        if (isClear (image, corner) || shiftLeft >= (float) corner.getWidth())
            return image;
    }
}

} // namespace casmira::artwork
