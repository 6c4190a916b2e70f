#pragma once

#include "editor/CasmiraAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// The framework's own message pump; tests have no modal loops to run it with.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace casmira::test
{
/** Dispatches every message already pending, and those they post in turn. */
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {}
}

/** Dispatches every pending message, then goes on dispatching for about the given time. Only
    for letting things settle, or for showing that something does not happen once whatever
    would have caused it has been seen to run: an outcome is waited for with pumpUntil().
*/
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    for (;;)
    {
        dispatchPendingMessages();

        if (juce::Time::getMillisecondCounter() >= end)
            break;

        juce::Thread::sleep (1);
    }
}

/** How long a test waits for an outcome before it calls it missing. Outcomes come within
    milliseconds on an idle machine; this is for a shared and busy one, never a pace to rely on.
*/
constexpr int outcomeDeadlineMs = 10000;

/** Dispatches messages until the condition holds, or the deadline has passed; tells which. */
inline bool pumpUntil (const std::function<bool()>& condition, int deadlineMs = outcomeDeadlineMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

    for (;;)
    {
        dispatchPendingMessages();

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (1);
    }
}

/** True when an X display can be used; the framework's desktop windows need one. */
inline bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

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

/** Waits until some alert window stands on the desktop, then gives every one that does. */
inline std::vector<juce::AlertWindow*> awaitAlertWindows()
{
    pumpUntil ([] { return ! alertWindowsOnDesktop().empty(); });
    return alertWindowsOnDesktop();
}

/** Answers an alert window, then waits until it is gone: answered windows are deleted from
    the message loop, and whatever the answer posts has run by then. Tells whether it went.
*/
inline bool answerAlert (juce::AlertWindow& alert, const std::function<void (juce::AlertWindow&)>& answer)
{
    const juce::Component::SafePointer<juce::Component> window (&alert);
    answer (alert);
    return pumpUntil ([&window] { return window == nullptr; });
}

/** Closes every alert window on the desktop as Escape would, modal or not, and waits until
    all are gone; tells whether they went.
*/
inline bool dismissAlertWindows()
{
    for (auto* alert : alertWindowsOnDesktop())
        static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    return pumpUntil ([] { return alertWindowsOnDesktop().empty(); });
}

//==============================================================================
/** An editor on a processor of its own, as the format wrapper makes it. */
struct EditorOnProcessor
{
    std::unique_ptr<CasmiraAudioProcessor> processor = std::make_unique<CasmiraAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    void open() { editor.reset (processor->createEditor()); }
    void close() { editor.reset(); }

    juce::Timer& timer() const { return dynamic_cast<juce::Timer&> (*editor); }

    /** Runs one tick of the editor now, as its timer does every 50 ms. */
    void tick() const { timer().timerCallback(); }

    /** Waits until the editor's own timer has ticked: a value put on the level slider behind
        the editor's back is set back to the parameter's. The slider tells no one of either.
    */
    bool awaitTimerTick() const
    {
        auto* slider = levelSlider();
        const auto level = (double) processor->levelParameter->get();
        slider->setValue (level < 0.5 ? 1.0 : 0.0, juce::dontSendNotification);

        return pumpUntil ([slider, level] { return std::abs (slider->getValue() - level) < 1.0e-4; });
    }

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
