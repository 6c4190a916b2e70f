// The state record hosts keep in their projects: the framework's XML block holding one
// element with the three parameter values. Its layout binds every project ever saved.

#include "processor/CasmiraAudioProcessor.h"

#include <cmath>

namespace
{
    const char* const stateTag = "MYPLUGINSETTINGS";

    double switchValueOf (const juce::AudioParameterBool& parameter)
    {
        return parameter.get() ? 1.0 : 0.0;
    }

    /** Sets one parameter from its attribute, announcing it to the host whether it changed or not.
        A missing attribute re-applies the current value; so does text that reads as not-a-number,
        which must never reach the audio or the host.
    */
    void restore (juce::AudioProcessorParameter& parameter, const juce::XmlElement& xml,
                  const char* attributeName, double currentValue)
    {
        auto value = xml.getDoubleAttribute (attributeName, currentValue);

        if (std::isnan (value))
            value = currentValue;

        parameter.setValueNotifyingHost ((float) value);
    }
}

void CasmiraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);
    xml.setAttribute ("dbEnable", enableParameter->get() ? 1 : 0);
    xml.setAttribute ("dbMain", (double) levelParameter->get());
    xml.setAttribute ("dbVocal", vocalModeParameter->get() ? 1 : 0);
    copyXmlToBinary (xml, destData);
}

void CasmiraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;

    restore (*enableParameter, *xml, "dbEnable", switchValueOf (*enableParameter));
    restore (*levelParameter, *xml, "dbMain", (double) levelParameter->get());
    restore (*vocalModeParameter, *xml, "dbVocal", switchValueOf (*vocalModeParameter));
}

void CasmiraAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void CasmiraAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}
