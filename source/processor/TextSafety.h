#pragma once

#include <juce_core/juce_core.h>

namespace casmira
{

//==============================================================================
/**
    Checks for text from outside (a project file, a host) before it reaches the
    framework's readers, which trust their input: they step over a multi-byte character
    by its first byte alone, and read numbers into plain integers.
*/
namespace TextSafety
{
    /** Whether the text is UTF-8 throughout, with no character cut short at its end. */
    bool isWholeUtf8 (const juce::String& text);

    /** Whether juce::String::getDoubleValue can read this text without overflowing its
        integer exponent, which is the exponent's digits plus one for every mantissa digit past
        the 17th: an exponent of more than a few digits (1e99999999999) is refused, and so is a
        mantissa of a hundred million characters, which no value needs. Only for whole UTF-8.
    */
    bool isSafeNumberText (const juce::String& text);

    /** Whether juce::String::getIntValue can read this text without overflowing: it gathers
        the digits modulo 2^32, then negates, and the negation of the one value that reads as
        -2^31 does not fit. Only for whole UTF-8.
    */
    bool isSafeIntegerText (const juce::String& text);
}

} // namespace casmira
