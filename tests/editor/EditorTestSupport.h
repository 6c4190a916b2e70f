#pragma once

#include "editor/CasmiraAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace juce
{
// The framework's own message pump; tests have no modal loops to run it with.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace casmira::test
{
/** Dispatches every pending message, then goes on dispatching for about the given time. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {}

        if (juce::Time::getMillisecondCounter() >= end)
            break;

        juce::Thread::sleep (1);
    }
}

/** True when an X display can be used; the framework's desktop windows need one. */
/** The alert windows currently on the desktop. */
inline std::vector<juce::AlertWindow*> alertWindowsOnDesktop()
{
    std::vector<juce::AlertWindow*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            found.push_back (alert);

    return found;
}

/** Closes every alert window on the desktop as Escape would, modal or not. */
inline void dismissAlertWindows()
{
    for (auto* alert : alertWindowsOnDesktop())
        static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

inline bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

//==============================================================================
/** An editor on a processor of its own, as the format wrapper makes it. */
struct EditorOnProcessor
{
    std::unique_ptr<CasmiraAudioProcessor> processor = std::make_unique<CasmiraAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    void open() { editor.reset (processor->createEditor()); }
    void close() { editor.reset(); }

    /** The face as the framework paints it, controls included. */
    juce::Image snapshot() const { return editor->createComponentSnapshot (editor->getLocalBounds()); }

    juce::Component* child (int index) const { return editor->getChildComponent (index); }

    template<typename ComponentType>
    ComponentType* childNamed (const juce::String& name) const
    {
        for (auto* c : editor->getChildren())
            if (c->getName() == name)
                return dynamic_cast<ComponentType*> (c);

        return nullptr;
    }

    juce::ToggleButton* enableButton() const { return childNamed<juce::ToggleButton> ("Enable"); }
    juce::ToggleButton* vocalButton() const { return childNamed<juce::ToggleButton> ("Vocal Mode"); }
    juce::Slider* levelSlider() const { return childNamed<juce::Slider> ("Level"); }

    /** The two image buttons follow the three controls, logo below badge. */
    juce::ImageButton* logoButton() const { return dynamic_cast<juce::ImageButton*> (child (3)); }
    juce::ImageButton* notificationButton() const { return dynamic_cast<juce::ImageButton*> (child (4)); }
};

//==============================================================================
/** The family the framework's default look draws its default sans-serif text in. */
inline juce::String defaultSansSerifFamily()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font())->getName();
}

/** Names the default look's sans-serif typeface for one scope, then returns to the framework's own. */
struct ScopedDefaultSansSerif
{
    explicit ScopedDefaultSansSerif (const juce::String& family = {}) { set (family); }
    ~ScopedDefaultSansSerif() { set ({}); }

    static void set (const juce::String& family)
    {
        auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
        look.setDefaultSansSerifTypeface (nullptr);
        look.setDefaultSansSerifTypefaceName (family);
    }
};

//==============================================================================
struct Rgb
{
    int r, g, b;
};

inline ::testing::AssertionResult colourNear (juce::Colour actual, Rgb expected, int tolerance = 6)
{
    const auto off = [tolerance] (int a, int e) { return std::abs (a - e) > tolerance; };

    if (off (actual.getRed(), expected.r) || off (actual.getGreen(), expected.g) || off (actual.getBlue(), expected.b))
        return ::testing::AssertionFailure() << "colour (" << (int) actual.getRed() << ", " << (int) actual.getGreen()
                                             << ", " << (int) actual.getBlue() << ") is not near ("
                                             << expected.r << ", " << expected.g << ", " << expected.b << ")";

    return ::testing::AssertionSuccess();
}

inline int brightestChannel (juce::Colour c)
{
    return std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
}

/** The smallest rectangle holding every pixel in which the two images differ. */
inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }

    return bounds;
}

/** Writes an image for people to look at, into the build directory. */
inline void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto directory = juce::File (CASMIRA_SNAPSHOT_DIR);
    directory.createDirectory();
    const auto file = directory.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
}
