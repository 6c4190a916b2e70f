// The state record hosts keep in their projects: juce::AudioProcessor::copyXmlToBinary's block holding one
// element with the three parameter values. Its layout binds every project ever saved.

#include "processor/CasmiraAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/TextSafety.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace casmira
{

namespace
{
    const char* const stateTag = "MYPLUGINSETTINGS";

    double switchValueOf (const juce::AudioParameterBool& parameter)
    {
        return parameter.get() ? 1.0 : 0.0;
    }

    /** The text of a block as juce::AudioProcessor::getXmlFromBinary takes it: more than 8 bytes, a positive
        length, up to the first zero byte. Empty when there is none.
    */
    const char* textOf (const void* data, int sizeInBytes, int& length)
    {
        length = 0;

        if (sizeInBytes <= 8)
            return nullptr;

        const auto* bytes = static_cast<const char*> (data);
        const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declared <= 0)
            return nullptr;

        const auto* text = bytes + 8;
        const auto available = std::min (declared, sizeInBytes - 8);
        length = (int) (std::find (text, text + available, '\0') - text);
        return text;
    }

    /** Whether a whole record ends here: the text, less trailing white space, ends with the
        close of a tag. juce::XmlDocument closes whatever is still open when the text runs
        out, so a record cut short (a damaged project, a length field too small, a stray zero
        byte) would still give an element, and an attribute cut inside its quotes would read as
        empty text, that is 0: processing off or the level at its bottom.
    */
    bool endsWithATag (const char* text, int length)
    {
        while (length > 0 && juce::CharacterFunctions::isWhitespace (text[length - 1]))
            --length;

        return length > 0 && text[length - 1] == '>';
    }

    /** Whether juce::XmlDocument can be given this text without harm, in linear time.

        Refused, since no record of ours holds them: declarations (`<!DOCTYPE`, `<!ENTITY`, ...),
        whose entities juce::XmlDocument expands recursively and rescans for every reference, so
        one line can overflow the stack or take minutes; elements nested deeper than a few
        levels, which its recursive descent would follow down to a stack overflow; and more than
        a few references (`&amp;`), each of which makes it copy the attribute value read so far.
        Comments, processing instructions and character data are skipped as the parser skips them.

        The parser's reading of a damaged text can differ from this one (a stray quote ends its
        tag where this pass sees a quoted value, a comment inside a tag is white space to it), so
        elements and references are also counted over the whole text, whatever surrounds them:
        the parser can never nest deeper than the number of elements the text opens.
    */
    bool hasSafeStructure (const char* text, int length)
    {
        constexpr int deepestNesting = 16;
        constexpr int mostElements = 64;
        constexpr int mostReferences = 64;
        const auto* end = text + length;

        int elements = 0, references = 0;

        for (const auto* p = text; p < end; ++p)
        {
            if (*p == '&' && ++references > mostReferences)
                return false;

            const bool opensElement = *p == '<' && p + 1 < end && p[1] != '/' && p[1] != '!' && p[1] != '?';

            if (opensElement && ++elements > mostElements)
                return false;
        }

        const auto skipPast = [end] (const char* from, const char* terminator) {
            const auto* found = std::search (from, end, terminator, terminator + std::strlen (terminator));
            return found == end ? end : found + std::strlen (terminator);
        };

        int depth = 0;

        for (const auto* p = text; p < end; ++p)
        {
            if (*p != '<')
                continue;

            const auto remaining = end - p;

            if (remaining >= 4 && std::memcmp (p, "<!--", 4) == 0)
            {
                p = skipPast (p + 4, "-->") - 1;
            }
            else if (remaining >= 9 && std::memcmp (p, "<![CDATA[", 9) == 0)
            {
                p = skipPast (p + 9, "]]>") - 1;
            }
            else if (remaining >= 2 && p[1] == '!')
            {
                return false;
            }
            else if (remaining >= 2 && p[1] == '?')
            {
                p = skipPast (p + 2, "?>") - 1;
            }
            else if (remaining >= 2 && p[1] == '/')
            {
                --depth;
                p = skipPast (p + 2, ">") - 1;
            }
            else
            {
                if (++depth > deepestNesting)
                    return false;

                // Through the attributes to the end of the tag; quoted values may hold anything.
                char quote = 0;

                for (++p; p < end; ++p)
                {
                    if (quote != 0)
                    {
                        if (*p == quote)
                            quote = 0;
                    }
                    else if (*p == '"' || *p == '\'')
                    {
                        quote = *p;
                    }
                    else if (*p == '>')
                    {
                        if (p[-1] == '/')
                            --depth;

                        break;
                    }
                }
            }
        }

        return true;
    }

    /** Whether a block's text may go to juce::XmlDocument at all.

        Besides a whole record and a safe structure, the text must be UTF-8: the parser steps over
        a multi-byte character by its first byte alone, so a character cut short at the end would
        make it read past the text.
    */
    bool textIsWholeAndSafeToParse (const void* data, int sizeInBytes)
    {
        int length = 0;
        const auto* text = textOf (data, sizeInBytes, length);

        return text != nullptr
               && juce::CharPointer_UTF8::isValidString (text, length)
               && endsWithATag (text, length)
               && hasSafeStructure (text, length);
    }

    /** Sets one parameter from its attribute, announcing it to the host whether it changed or not.
        A missing attribute re-applies the current value; so does text that reads as not-a-number
        or that juce::CharacterFunctions::readDoubleValue cannot read safely. What is handed over lies within 0..1, so the
        host is never told a value outside the parameter's range.
    */
    void restore (juce::AudioProcessorParameter& parameter, const juce::XmlElement& xml,
                  const char* attributeName, double currentValue)
    {
        auto value = currentValue;

        if (xml.hasAttribute (attributeName))
        {
            const auto text = xml.getStringAttribute (attributeName);

            if (TextSafety::isSafeNumberText (text))
                value = text.getDoubleValue();
        }

        if (std::isnan (value))
            value = currentValue;

        parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) value));
    }
}

void CasmiraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);
    xml.setAttribute (ParameterIds::enable, enableParameter->get() ? 1 : 0);
    xml.setAttribute (ParameterIds::level, (double) levelParameter->get());
    xml.setAttribute (ParameterIds::vocalMode, vocalModeParameter->get() ? 1 : 0);
    copyXmlToBinary (xml, destData);
}

void CasmiraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! textIsWholeAndSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;

    restore (*enableParameter, *xml, ParameterIds::enable, switchValueOf (*enableParameter));
    restore (*levelParameter, *xml, ParameterIds::level, (double) levelParameter->get());
    restore (*vocalModeParameter, *xml, ParameterIds::vocalMode, switchValueOf (*vocalModeParameter));
}

void CasmiraAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void CasmiraAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

} // namespace casmira
