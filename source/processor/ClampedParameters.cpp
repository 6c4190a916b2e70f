#include "processor/ClampedParameters.h"

#include "processor/TextSafety.h"

#include <cmath>

namespace casmira
{

namespace
{
    // JUCE keeps setValue() and the stored value private to its parameter classes, and a
    // call of the base setValue() through a member pointer would come straight back here. An
    // explicit instantiation may name private members, which gives a pointer to the stored value.
    template<typename Tag, typename Tag::Type member>
    struct StoredValueAccess
    {
        friend typename Tag::Type storedValueOf (Tag) { return member; }
    };

    struct BoolValue
    {
        using Type = std::atomic<float> juce::AudioParameterBool::*;
        friend Type storedValueOf (BoolValue);
    };
    struct FloatValue
    {
        using Type = std::atomic<float> juce::AudioParameterFloat::*;
        friend Type storedValueOf (FloatValue);
    };

    template struct StoredValueAccess<BoolValue, &juce::AudioParameterBool::value>;
    template struct StoredValueAccess<FloatValue, &juce::AudioParameterFloat::value>;

    float clampedToUnitRange (float value)
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }

    /** The parameter's own value: reading some text as this changes nothing. */
    float unchanged (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getValue();
    }
}

void ClampedParameterBool::setValue (float newValue)
{
    if (std::isnan (newValue))
        return;

    this->*storedValueOf (BoolValue {}) = clampedToUnitRange (newValue);
    valueChanged (get());
}

void ClampedParameterFloat::setValue (float newValue)
{
    if (std::isnan (newValue))
        return;

    this->*storedValueOf (FloatValue {}) = convertFrom0to1 (clampedToUnitRange (newValue));
    valueChanged (get());
}

float ClampedParameterBool::getValueForText (const juce::String& text) const
{
    if (! TextSafety::isWholeUtf8 (text) || ! TextSafety::isSafeIntegerText (text))
        return unchanged (*this);

    // The framework's own reading, which its class keeps private.
    const auto lowerCase = text.toLowerCase();

    for (const auto* on : { "on", "yes", "true" })
        if (lowerCase == TRANS (on))
            return 1.0f;

    for (const auto* off : { "off", "no", "false" })
        if (lowerCase == TRANS (off))
            return 0.0f;

    return text.getIntValue() != 0 ? 1.0f : 0.0f;
}

float ClampedParameterFloat::getValueForText (const juce::String& text) const
{
    if (! TextSafety::isWholeUtf8 (text) || ! TextSafety::isSafeNumberText (text))
        return unchanged (*this);

    // The framework's own reading, which its class keeps private.
    return convertTo0to1 (text.getFloatValue());
}

} // namespace casmira
