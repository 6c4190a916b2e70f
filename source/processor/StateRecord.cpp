// The state record hosts keep in their projects: the framework's XML block holding one
// element with the three parameter values. Its layout binds every project ever saved.

#include "processor/CasmiraAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    const char* const stateTag = "MYPLUGINSETTINGS";

    double switchValueOf (const juce::AudioParameterBool& parameter)
    {
        return parameter.get() ? 1.0 : 0.0;
    }

    /** Whether the text of a block, taken as the framework's reader takes it (more than 8 bytes,
        a positive length, up to the first zero byte), is safe to parse and holds a whole record.

        The framework's parser steps over a multi-byte character by its first byte alone, so text
        that is not UTF-8 (a character cut short at its end, say) makes it read past the text.
        And it closes whatever is still open when the text runs out, so a record cut short (a
        damaged project, a length field too small, a stray zero byte) would still give an element
        whose attribute cut inside its quotes reads as empty text, that is 0: processing off or
        the level at its bottom. A whole record ends with the close of a tag.
    */
    bool textIsWholeAndSafeToParse (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= 8)
            return false;

        const auto* bytes = static_cast<const char*> (data);
        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (length <= 0)
            return false;

        const auto* text = bytes + 8;
        const auto available = std::min (length, sizeInBytes - 8);
        auto end = (int) (std::find (text, text + available, '\0') - text);

        if (! juce::CharPointer_UTF8::isValidString (text, end))
            return false;

        while (end > 0 && juce::CharacterFunctions::isWhitespace (text[end - 1]))
            --end;

        return end > 0 && text[end - 1] == '>';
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
    if (! textIsWholeAndSafeToParse (data, sizeInBytes))
        return;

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
