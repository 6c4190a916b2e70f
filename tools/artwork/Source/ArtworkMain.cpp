/*
  ==============================================================================

    ArtworkMain.cpp
    casmira_artwork: draws the nine pictures of the editor's face and writes
    them as PNG files.

    Regenerating the pictures: the PNG files in resources/ are committed and
    the plug-in build only embeds them (resources/CMakeLists.txt). After a
    change to the artwork, build the target casmira_artwork (this folder's
    CMakeLists.txt, added with add_subdirectory to any CMake project that has
    found JUCE), run it from the repository root,

        <build>/.../casmira_artwork_artefacts/<config>/casmira_artwork resources

    look at the result (see --mockup below) and commit the changed PNG files.

    Usage:  casmira_artwork <output-folder> [--mockup <file.png>]

    The lettering is drawn with DejaVu Sans and DejaVu Sans Bold, read from
    /usr/share/fonts/truetype/dejavu (Debian package fonts-dejavu-core). The
    output is the same on every run on the same machine.

    With --mockup the program also reads the pictures back from the output
    folder and composes two faces side by side, drawn the way the editor
    draws them: on the left processing on, vocal mode off, meters at steps 7
    and 9, the level at 0.5 (readout -4.5); on the right vocal mode on with
    the update badge, meters at 11 and 1, the level at 1 (readout 3.0) and
    processing off. A second file with "_x2" in its name holds the same at
    twice the size, and one with "_sheet" all the transparent pictures at
    four times their size.

  ==============================================================================
*/

#include "FacePictures.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>

using namespace juce;
using namespace casmira::artwork;

namespace
{

struct PictureFile
{
    const char* fileName;
    int width;
    int height;
    bool opaque;
};

/** The pictures in the order they are written, with the size and format each must have. */
const PictureFile pictureFiles[] = {
    { "background.png", 256, 480, true },
    { "background_vocal.png", 256, 480, true },
    { "meter_strip.png", 34, 300, false },
    { "digit_strip.png", 16, 242, false },
    { "decimal_point.png", 8, 22, false },
    { "enable_tick_strip.png", 44, 88, false },
    { "vocal_tick_strip.png", 109, 78, false },
    { "slider_thumb.png", 55, 72, false },
    { "logo.png", 164, 49, false },
};

Image loadPicture (const File& folder, const char* name)
{
    return ImageFileFormat::loadFrom (folder.getChildFile (name));
}

//==============================================================================
/** Draws the readout the way the editor does: "%.1f", right-aligned on the fixed glyph grid. */
void drawReadout (Graphics& g, const File& folder, double levelDb)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.1f", levelDb);
    const auto text = String (buffer).substring (0, 5);

    const auto digits = loadPicture (folder, "digit_strip.png");
    const auto point = loadPicture (folder, "decimal_point.png");
    const int advance = digits.getWidth();
    const int row = digits.getHeight() / 11;

    int x = FaceMarks::readoutLeft + (5 - text.length()) * advance;

    for (int j = 0; j < text.length(); ++j)
    {
        if (j > 0)
            x += text[j - 1] == '.' ? point.getWidth() : advance;

        const auto c = text[j];

        if (c == '.')
        {
            g.drawImage (point, x, FaceMarks::readoutTop, point.getWidth(), point.getHeight(),
                         0, 0, point.getWidth(), point.getHeight());
        }
        else
        {
            const int index = c == '-' ? 10 : (c >= '0' && c <= '9' ? (int) (c - '0') : 0);
            g.drawImage (digits, x, FaceMarks::readoutTop, advance, row, 0, index * row, advance, row);
        }
    }
}

void drawMeter (Graphics& g, const Image& strip, int x, int step)
{
    const int w = strip.getWidth();
    const int h = strip.getHeight();
    const int shown = (h / 11) * step;

    if (shown > 0)
        g.drawImage (strip, x, FaceMarks::meterStripTop + h - shown, w, shown, 0, h - shown, w, shown);
}

void drawFace (Graphics& g, const File& folder, bool vocal, int leftStep, int rightStep,
               double level, bool enabled, bool badge)
{
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);

    const auto background = loadPicture (folder, vocal ? "background_vocal.png" : "background.png");
    g.drawImage (background, 0, 0, 256, 480, 0, 0, background.getWidth(), background.getHeight());

    drawReadout (g, folder, 15.0 * level - 12.0);

    const auto strip = loadPicture (folder, "meter_strip.png");
    drawMeter (g, strip, FaceMarks::leftMeterX, leftStep);
    drawMeter (g, strip, FaceMarks::rightMeterX, rightStep);

    {
        const auto enable = loadPicture (folder, "enable_tick_strip.png");
        const int half = enable.getHeight() / 2;
        g.drawImage (enable, 12, 12, enable.getWidth(), half, 0, enabled ? half : 0, enable.getWidth(), half);
    }

    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (FaceMarks::slider);
        const auto thumb = loadPicture (folder, "slider_thumb.png");
        g.drawImageAt (thumb, FaceMarks::slider.getX(), FaceMarks::slider.getY() + FaceMarks::thumbOffsetForValue (level));
    }

    {
        const auto tick = loadPicture (folder, "vocal_tick_strip.png");
        const int half = tick.getHeight() / 2;
        g.drawImage (tick, 130, 425, tick.getWidth(), half, 0, vocal ? half : 0, tick.getWidth(), half);
    }

    g.drawImageAt (loadPicture (folder, "logo.png"), 85, 11);

    if (badge)
    {
        g.setColour (Colour (0xffff0000));
        g.fillEllipse (226.0f, 6.0f, 24.0f, 24.0f);
        Path mark;
        mark.addRectangle (236.0f, 10.0f, 4.0f, 10.0f);
        mark.addRectangle (236.0f, 23.0f, 4.0f, 4.0f);
        g.setColour (Colours::white);
        g.fillPath (mark);
    }
}

bool writeMockup (const File& folder, const File& target)
{
    Image mockup (Image::RGB, 2 * 256 + 16, 480, true, SoftwareImageType());

    {
        Graphics g (mockup);
        g.fillAll (Colour (0xff808080));

        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, 0, 256, 480);
            drawFace (g, folder, false, 7, 9, 0.5, true, false);
        }

        {
            Graphics::ScopedSaveState state (g);
            g.setOrigin (256 + 16, 0);
            g.reduceClipRegion (0, 0, 256, 480);
            drawFace (g, folder, true, 11, 1, 1.0, false, true);
        }
    }

    const auto zoomed = mockup.rescaled (mockup.getWidth() * 2, mockup.getHeight() * 2, Graphics::lowResamplingQuality);
    const auto zoomedFile = target.getSiblingFile (target.getFileNameWithoutExtension() + "_x2.png");

    return writePng (mockup, target) && writePng (zoomed, zoomedFile);
}

/** Lays the transparent pictures out side by side at four times their size, over a checkerboard. */
bool writeSheet (const File& folder, const File& target)
{
    constexpr int zoom = 4;
    constexpr int gap = 12;
    const char* const names[] = { "meter_strip.png", "digit_strip.png", "decimal_point.png", "enable_tick_strip.png",
                                  "vocal_tick_strip.png", "slider_thumb.png", "logo.png" };

    int width = gap;
    int height = 0;

    for (auto* name : names)
    {
        const auto picture = loadPicture (folder, name);
        width += picture.getWidth() * zoom + gap;
        height = jmax (height, picture.getHeight() * zoom + 2 * gap);
    }

    Image sheet (Image::RGB, width, height, true, SoftwareImageType());
    Graphics g (sheet);
    g.fillAll (Colour (0xff202020));

    for (int y = 0; y < height; y += 8)
        for (int x = (y / 8) % 2 == 0 ? 0 : 8; x < width; x += 16)
        {
            g.setColour (Colour (0xff2c2c2c));
            g.fillRect (x, y, 8, 8);
        }

    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    int x = gap;

    for (auto* name : names)
    {
        const auto picture = loadPicture (folder, name);
        g.drawImage (picture, x, gap, picture.getWidth() * zoom, picture.getHeight() * zoom,
                     0, 0, picture.getWidth(), picture.getHeight());
        x += picture.getWidth() * zoom + gap;
    }

    return writePng (sheet, target);
}

int run (const StringArray& args)
{
    if (args.size() != 1 && ! (args.size() == 3 && args[1] == "--mockup"))
    {
        std::cerr << "usage: casmira_artwork <output-folder> [--mockup <file.png>]" << std::endl;
        return 2;
    }

    const auto folder = File::getCurrentWorkingDirectory().getChildFile (args[0]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    ArtworkTypefaces type;

    if (! type.load())
    {
        std::cerr << "cannot read the DejaVu Sans font files (Debian package fonts-dejavu-core)" << std::endl;
        return 1;
    }

    const auto background = createBackground (type);

    const Image pictures[] = {
        background,
        createVocalBackground (type, background),
        createMeterStrip(),
        createDigitStrip (type),
        createDecimalPoint(),
        createEnableTickStrip(),
        createVocalTickStrip (type),
        createSliderThumb(),
        createLogo (type),
    };

    for (size_t i = 0; i < std::size (pictureFiles); ++i)
    {
        const auto& file = pictureFiles[i];
        const auto& picture = pictures[i];

        if (picture.getWidth() != file.width || picture.getHeight() != file.height
            || picture.hasAlphaChannel() == file.opaque)
        {
            std::cerr << file.fileName << ": drawn with the wrong size or pixel format" << std::endl;
            return 1;
        }

        const auto target = folder.getChildFile (file.fileName);

        if (! writePng (picture, target))
        {
            std::cerr << "cannot write " << target.getFullPathName() << std::endl;
            return 1;
        }

        std::cout << target.getFullPathName() << std::endl;
    }

    if (args.size() == 3)
    {
        const auto target = File::getCurrentWorkingDirectory().getChildFile (args[2]);

        if (! writeMockup (folder, target)
            || ! writeSheet (folder, target.getSiblingFile (target.getFileNameWithoutExtension() + "_sheet.png")))
        {
            std::cerr << "cannot write " << target.getFullPathName() << std::endl;
            return 1;
        }

        std::cout << target.getFullPathName() << std::endl;
    }

    return 0;
}

} // namespace

int main (int argc, char* argv[])
{
    const ScopedJuceInitialiser_GUI juce;

    StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (String::fromUTF8 (argv[i]));

    return run (args);
}
