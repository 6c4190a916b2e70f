/*
 * Checks text before juce::String's readers see it: UTF-8 completeness, and number text that would
 * overflow their integers. Each check walks the text once and changes nothing. The two number
 * checks assume whole UTF-8, so callers run isWholeUtf8 first.
 */
#include "processor/TextSafety.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace casmira
{

namespace TextSafety
{
    bool isWholeUtf8 (const juce::String& text)
    {
        // The length in bytes, counted without decoding: a cut character must not be stepped over.
        const auto* bytes = text.toRawUTF8();
        const auto length = std::strlen (bytes);

        // The byte count must fit the int that isValidString takes; longer text is refused.
        return length <= (size_t) std::numeric_limits<int>::max()
               && juce::CharPointer_UTF8::isValidString (bytes, (int) length);
    }

    bool isSafeNumberText (const juce::String& text)
    {
        constexpr int mostMantissaCharacters = 100000000;
        auto p = text.getCharPointer().findEndOfWhitespace();

        if (*p == '-' || *p == '+')
            ++p;

        for (int mantissaCharacters = 0; p.isDigit() || *p == '.'; ++p)
            if (++mantissaCharacters > mostMantissaCharacters)
                return false;

        if (*p != 'e' && *p != 'E')
            return true;

        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        // Leading zeros add nothing to the exponent, so "1e000123456" passes with six significant
        // digits while "1e1234567" fails at the seventh.
        while (*p == '0')
            ++p;

        int significantDigits = 0;

        while (p.isDigit())
        {
            ++p;

            if (++significantDigits > 6)
                return false;
        }

        return true;
    }

    bool isSafeIntegerText (const juce::String& text)
    {
        // Read as the framework reads it: whitespace, a minus sign, digits gathered modulo 2^32.
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        uint32_t value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = value * 10u + (uint32_t) (*p - '0');

        // A minus sign fails only when the digits wrap to 2^31 modulo 2^32: "-2147483648" does,
        // and so does "-6442450944", since 6442450944 is 2^32 + 2^31.
        return ! (negative && value == (uint32_t) 1 << 31);
    }
}

} // namespace casmira
