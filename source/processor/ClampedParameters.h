#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace casmira
{

//==============================================================================
/**
    juce::AudioParameterBool and juce::AudioParameterFloat store whatever value a host sends, NaN and infinities included,
    and hand it on to the audio, the editor and the state record. These two keep every value a
    host, the editor or a restored record gives them inside 0..1: a NaN leaves the parameter as
    it was, anything else is clamped. Values in range behave exactly as in the framework's own classes.

    A host's text for a value is read as the framework reads it, unless the framework's reader
    would overflow or read past the text's end: text that is not whole UTF-8, or a number it
    cannot read safely, leaves the parameter as it was.
*/
class ClampedParameterBool : public juce::AudioParameterBool
{
public:
    using AudioParameterBool::AudioParameterBool;

private:
    /** A switch keeps a value between 0 and 1 as it is (0.7 is on), as the framework does. */
    void setValue (float newValue) override;

    /** "on", "yes" or "true" in any letter case is on, "off", "no" or "false" off, and any
        other text on when it opens with a whole number other than 0.
    */
    float getValueForText (const juce::String& text) const override;
};

//==============================================================================
/** The level, with the same guard in front of the framework's clamping and snapping. */
class ClampedParameterFloat : public juce::AudioParameterFloat
{
public:
    using AudioParameterFloat::AudioParameterFloat;

private:
    void setValue (float newValue) override;

    /** The number the text opens with, as a level between the range's ends. */
    float getValueForText (const juce::String& text) const override;
};

} // namespace casmira
