#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace casmira
{

/** How the editor's controls read and find the parameters they stand for. */
namespace ControlParameters
{
    /** The on/off rule: a switch is on from 0.5 up; anything else, NaN included, is off. */
    inline bool isOn (const juce::AudioProcessorParameter& onOffParameter)
    {
        return onOffParameter.getValue() >= 0.5f;
    }

    /** The parameter a control drives: the first one, in the processor's order, whose name is
        the control's, or null when there is none or that one is of another type (a later one
        of the right type never stands in for it).
    */
    template<typename ParameterType>
    ParameterType* findNamedLike (const juce::AudioProcessor& processor, const juce::Component& control)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->getName (100) == control.getName())
                return dynamic_cast<ParameterType*> (parameter);

        return nullptr;
    }
}

} // namespace casmira
