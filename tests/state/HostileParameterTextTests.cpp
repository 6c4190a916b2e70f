// A host's text for a parameter value, handed to the built binary through effString2Parameter:
// untrusted like a record. Text the framework would read past its end or overflow on leaves the
// parameter as it was; every other text reads as it always has. Also run under
// AddressSanitizer and UndefinedBehaviorSanitizer.

#include "RawVstPlugin.h"

#include <gtest/gtest.h>

namespace casmira::test
{

TEST (HostileParameterText, IsReadAsAlwaysOrLeavesTheParameterAsItWas)
{
    // Held before each text: Enable on, Level 0.25, Vocal Mode on.
    const float held[] = { 1.0f, 0.25f, 1.0f };

    struct Case
    {
        int index;
        const char* text;
        float expected;
    };

    const Case cases[] = {
        // Read as always.
        { 1, "0.8", 0.8f },
        { 1, "  6e-1", 0.6f },
        { 1, "7", 1.0f },
        { 1, "-2", 0.0f },
        { 1, "1e-0000000000000000001", 0.1f },
        { 0, "off", 0.0f },
        { 2, "FALSE", 0.0f },
        { 2, "No", 0.0f },
        { 0, "0", 0.0f },
        { 2, "loud", 0.0f },
        { 2, "\xe6\x97\xa5", 0.0f }, // whole UTF-8 that is no number
        { 0, "4294967296", 0.0f },   // digits gathered modulo 2^32, as ever
        // Refused: an exponent that overflows the number reader's integer.
        { 1, "1e9999999999", 0.25f },
        { 1, "-1e-9999999999", 0.25f },
        // Refused: a negation that overflows the integer reader.
        { 0, "-2147483648", 1.0f },
        { 2, " -6442450944", 1.0f },
        // Refused: a character cut short at the end, or Latin-1 where UTF-8 belongs.
        { 0, "\xf0", 1.0f },
        { 2, "caf\xe9", 1.0f },
        { 1, "0.7\xc3", 0.25f },
        { 1, "\xe2\x82", 0.25f },
        { 2, "on\xf4\x90\x80\x80", 1.0f }, // beyond the last code point
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "parameter " << c.index << " given \"" << c.text << "\"");

        std::string error;
        auto plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error);
        ASSERT_NE (plugin, nullptr) << error;

        for (int i = 0; i < 3; ++i)
            plugin->setParameter (i, held[i]);

        std::string text (c.text);
        EXPECT_EQ (plugin->dispatch (Vst2::effString2Parameter, c.index, 0, text.data()), 1);

        EXPECT_FLOAT_EQ (plugin->getParameter (c.index), c.expected);

        for (int other = 0; other < 3; ++other)
        {
            if (other == c.index)
                continue;

            EXPECT_EQ (plugin->getParameter (other), held[other]) << "parameter " << other;
        }
    }
}

} // namespace casmira::test
