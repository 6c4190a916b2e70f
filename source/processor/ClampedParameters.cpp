#include "processor/ClampedParameters.h"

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

} // namespace casmira
