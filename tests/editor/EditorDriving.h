#pragma once

#include "EditorTestSupport.h"

#include <string>

namespace casmira::test
{
//==============================================================================
/** What a host hears from a processor: values and change gestures, in order. */
struct HostRecorder : public juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' gesture begin, 'v' value, 'e' gesture end
        int index;
        float value;

        bool operator== (const Event& other) const
        {
            return kind == other.kind && index == other.index && std::abs (value - other.value) < 1.0e-6f;
        }
    };

    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { events.push_back ({ 'v', index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }
};

inline std::ostream& operator<< (std::ostream& out, const HostRecorder::Event& e)
{
    return out << e.kind << e.index << (e.kind == 'v' ? "=" + std::to_string (e.value) : std::string());
}

//==============================================================================
/** Counts whole-editor repaints: the framework tells a cached image about each one. */
struct RepaintCounter : public juce::CachedComponentImage
{
    int wholeRepaints = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeRepaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}
};

//==============================================================================
/** A real mouse on an editor that sits in a desktop window of its own. */
struct Mouse
{
    juce::Component& target;

    void press (juce::Point<float> at) { send (at, juce::ModifierKeys::leftButtonModifier); }
    void moveTo (juce::Point<float> at) { send (at, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> at) { send (at, {}); }

    void click (juce::Point<float> at)
    {
        send (at, {});
        press (at);
        release (at);
        dispatchPendingMessages();
    }

    void send (juce::Point<float> at, juce::ModifierKeys modifiers)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        ASSERT_EQ (&peer->getComponent(), &target) << "the editor must be the window's own component";
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, modifiers, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
};

/** The update server address this build asks, as host and port; empty unless it is on this machine. */
inline int loopbackUpdatePort()
{
    const juce::String root (CASMIRA_UPDATE_ROOT);

    if (! root.startsWith ("http://127.0.0.1:"))
        return 0;

    return root.fromFirstOccurrenceOf ("127.0.0.1:", false, false).getIntValue();
}
}
