// Reading records that hosts, older or newer builds, or damaged project files may hand back.
// A rejected record changes nothing and tells nobody; an accepted one sets all three
// parameters and announces each of them.

#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace casmira::test
{

namespace
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    /** The element as written, with any attribute left out when its text is null. */
    std::string element (const char* enable, const char* level, const char* vocal, const char* tag = "MYPLUGINSETTINGS")
    {
        std::string text = declaration + "<" + tag;

        if (enable != nullptr)
            text += " dbEnable=\"" + std::string (enable) + "\"";
        if (level != nullptr)
            text += " dbMain=\"" + std::string (level) + "\"";
        if (vocal != nullptr)
            text += " dbVocal=\"" + std::string (vocal) + "\"";

        return text + "/>";
    }

    Bytes recordOf (const char* enable, const char* level, const char* vocal)
    {
        return wellFormedBlock (element (enable, level, vocal));
    }

    // Values held before each restore: switches between 0 and 1, so a fallback to exactly 0 or 1
    // shows, and a level away from the values restored.
    constexpr Values before { 0.7f, 0.25f, 0.3f };

    struct Case
    {
        const char* name;
        std::function<Bytes()> record;
        std::optional<Values> handedOver; // what each parameter is given; the level snaps it
    };

    void runCases (const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);

            CasmiraAudioProcessor processor;
            setValues (processor, before);
            const auto held = valuesOf (processor);

            ListenerLog log (processor);
            restore (processor, c.record());

            if (! c.handedOver.has_value())
            {
                EXPECT_EQ (valuesOf (processor), held);
                EXPECT_TRUE (log.isSilent());
                continue;
            }

            const auto given = *c.handedOver;
            const Values expected { given.enable, levelAsStored (processor, given.level), given.vocal };
            const auto actual = valuesOf (processor);
            EXPECT_EQ (actual, expected) << "holds " << actual.enable << " / " << actual.level << " / " << actual.vocal;

            // The framework tells the listeners the value handed over, before any snapping.
            ASSERT_EQ (log.hostChanges.size(), 3u);
            const float announced[] = { given.enable, given.level, given.vocal };

            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ (log.hostChanges[(size_t) i].index, i);
                EXPECT_EQ (bitsOf (log.hostChanges[(size_t) i].value), bitsOf (announced[i])) << "parameter " << i;
            }

            EXPECT_EQ (log.gestures, 0);
        }
    }
}

//==============================================================================
TEST (StateRecordReading, RejectsBrokenBlocksWithoutChangingOrTellingAnything)
{
    const auto text = element ("0", "0.8", "1");

    runCases ({
        { "no data", [] { return Bytes(); }, std::nullopt },
        { "one byte", [] { return Bytes { 0x56 }; }, std::nullopt },
        { "eight bytes: header only", [&] { return blockOf ("", (std::uint32_t) text.size()); }, std::nullopt },
        { "other magic", [&] { auto b = wellFormedBlock (text); b[3] = 0x22; return b; }, std::nullopt },
        { "magic in big-endian order", [&] { return blockOf (text + '\0', (std::uint32_t) text.size(), 0x56433221); }, std::nullopt },
        { "length 0", [&] { return blockOf (text + '\0', 0); }, std::nullopt },
        { "length with bit 31 set", [&] { return blockOf (text + '\0', 0x80000000u | (std::uint32_t) text.size()); }, std::nullopt },
        { "length -1", [&] { return blockOf (text + '\0', 0xFFFFFFFFu); }, std::nullopt },
        { "text that is no XML", [] { return wellFormedBlock ("dbEnable=0 dbMain=0.8 dbVocal=1"); }, std::nullopt },
        { "declaration only", [] { return wellFormedBlock (declaration); }, std::nullopt },
        { "only white space", [] { return wellFormedBlock ("   "); }, std::nullopt },
        { "tag with one letter changed", [] { return wellFormedBlock (element ("0", "0.8", "1", "MYPLUGINSETTINGZ")); }, std::nullopt },
        { "tag one letter short", [] { return wellFormedBlock (element ("0", "0.8", "1", "MYPLUGINSETTING")); }, std::nullopt },
        { "another plug-in's element", [] { return wellFormedBlock (element ("0", "0.8", "1", "PARAMETERS")); }, std::nullopt },
    });
}

// The framework's parser closes whatever is open when the text runs out, so a record cut short
// would restore the attribute it was cut in as empty text, that is 0. Such a record is ignored
// as a whole: it ends inside a tag.
TEST (StateRecordReading, IgnoresARecordCutShort)
{
    const auto text = element ("1", "0.8", "1");
    const auto cutAfter = [&text] (const std::string& piece) { return (std::uint32_t) (text.find (piece) + piece.size()); };

    runCases ({
        { "length ends before the closing />", [&] { return blockOf (text + '\0', (std::uint32_t) text.size() - 2); }, std::nullopt },
        { "length ends inside dbEnable's quotes", [&] { return blockOf (text + '\0', cutAfter ("dbEnable=\"")); }, std::nullopt },
        { "length ends inside dbMain's quotes", [&] { return blockOf (text + '\0', cutAfter ("dbMain=\"")); }, std::nullopt },
        { "length ends after the tag", [&] { return blockOf (text + '\0', cutAfter ("SETTINGS")); }, std::nullopt },
        { "data ends inside dbVocal's quotes", [&] { return blockOf (text.substr (0, cutAfter ("dbVocal=\"")), (std::uint32_t) text.size()); }, std::nullopt },
        { "zero byte inside dbVocal's quotes", [&] { auto b = wellFormedBlock (text); b[8 + cutAfter ("dbVocal=\"")] = 0; return b; }, std::nullopt },
        { "text going on after the element", [&] { return wellFormedBlock (text + " trailing"); }, std::nullopt },
        { "white space after the element", [&] { return wellFormedBlock (text + " \r\n\t"); }, Values { 1.0f, 0.8f, 1.0f } },
        { "comment after the element", [&] { return wellFormedBlock (text + "<!-- saved -->"); }, Values { 1.0f, 0.8f, 1.0f } },
    });
}

// The framework's parser steps over a multi-byte character by its first byte alone: a character
// cut short near the end of the text would make it read past the end. Text that is not UTF-8
// is never parsed.
TEST (StateRecordReading, IgnoresTextThatIsNotUtf8)
{
    const auto withText = [] (const std::string& content) {
        return wellFormedBlock (declaration + "<MYPLUGINSETTINGS dbEnable=\"0\" dbMain=\"0.8\" dbVocal=\"1\">" + content + ">");
    };

    runCases ({
        { "character cut short before the end", [&] { return withText ("ab\xF0"
                                                                       "c"); }, std::nullopt },
        { "lone continuation byte", [&] { return withText ("\x80"); }, std::nullopt },
        { "lead byte in an attribute", [] { return wellFormedBlock (declaration + "<MYPLUGINSETTINGS x=\"\xC3\" dbMain=\"0.8\"/>"); }, std::nullopt },
        { "byte that is never UTF-8", [&] { return withText ("\xFF"); }, std::nullopt },
        { "whole multi-byte characters", [&] { return withText ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5</MYPLUGINSETTINGS"); },
          Values { 0.0f, 0.8f, 1.0f } },
    });
}

TEST (StateRecordReading, TakesTheTextTheLengthAndTheDataAllow)
{
    const auto text = element ("0", "0.8", "1");
    const Values restored { 0.0f, 0.8f, 1.0f };

    runCases ({
        { "as written", [&] { return wellFormedBlock (text); }, restored },
        { "length beyond the data, zero byte follows", [&] { return blockOf (text + '\0' + "<junk", 4000); }, restored },
        { "length beyond the data, no zero byte", [&] { return blockOf (text, 4000); }, restored },
        { "length stops before junk after the text", [&] { return blockOf (text + "<<<junk", (std::uint32_t) text.size()); }, restored },
        { "no zero byte at the end", [&] { return blockOf (text, (std::uint32_t) text.size()); }, restored },
        { "no XML declaration", [] { return wellFormedBlock ("<MYPLUGINSETTINGS dbEnable=\"0\" dbMain=\"0.8\" dbVocal=\"1\"/>"); }, restored },
        { "tag in small letters", [] { return wellFormedBlock (element ("0", "0.8", "1", "mypluginsettings")); }, restored },
        { "tag in mixed letters", [] { return wellFormedBlock (element ("0", "0.8", "1", "MyPluginSettings")); }, restored },
    });
}

TEST (StateRecordReading, MissingAttributesReapplyTheCurrentValues)
{
    runCases ({
        { "only dbMain", [] { return recordOf (nullptr, "0.4", nullptr); }, Values { 1.0f, 0.4f, 0.0f } },
        { "no attributes", [] { return recordOf (nullptr, nullptr, nullptr); }, Values { 1.0f, 0.25f, 0.0f } },
        { "attribute name in other case", [] { return wellFormedBlock (declaration + "<MYPLUGINSETTINGS DBENABLE=\"0\" dbMain=\"0.4\" dbvocal=\"1\"/>"); },
          Values { 1.0f, 0.4f, 0.0f } },
        { "extra attributes, children, other order",
          [] { return wellFormedBlock (declaration + "<MYPLUGINSETTINGS extra=\"5\" dbVocal=\"1\" dbMain=\"0.6\" dbEnable=\"0\">"
                                                     "<MYPLUGINSETTINGS dbMain=\"0.9\"/>text</MYPLUGINSETTINGS>"); },
          Values { 0.0f, 0.6f, 1.0f } },
    });
}

TEST (StateRecordReading, ReadsValueTextsTheWayTheFrameworkReadsNumbers)
{
    runCases ({
        { "level above 1", [] { return recordOf ("1", "1.5", "0"); }, Values { 1.0f, 1.0f, 0.0f } },
        { "level below 0", [] { return recordOf ("1", "-0.2", "0"); }, Values { 1.0f, 0.0f, 0.0f } },
        { "level between grid steps", [] { return recordOf ("1", "0.4567", "0"); }, Values { 1.0f, 0.4567f, 0.0f } },
        { "level in letters", [] { return recordOf ("1", "loud", "0"); }, Values { 1.0f, 0.0f, 0.0f } },
        { "empty level", [] { return recordOf ("1", "", "0"); }, Values { 1.0f, 0.0f, 0.0f } },
        { "level with white space first", [] { return recordOf ("1", "  0.3", "0"); }, Values { 1.0f, 0.3f, 0.0f } },
        { "level with trailing letters", [] { return recordOf ("1", "0.3dB", "0"); }, Values { 1.0f, 0.3f, 0.0f } },
        { "level with exponent", [] { return recordOf ("1", "6e-1", "0"); }, Values { 1.0f, 0.6f, 0.0f } },
        { "level infinite", [] { return recordOf ("1", "inf", "0"); }, Values { 1.0f, 1.0f, 0.0f } },
        { "level minus infinite", [] { return recordOf ("1", "-inf", "0"); }, Values { 1.0f, 0.0f, 0.0f } },
        { "level overflowing", [] { return recordOf ("1", "1e999", "0"); }, Values { 1.0f, 1.0f, 0.0f } },
        { "level overflowing a float", [] { return recordOf ("1", "1e39", "0"); }, Values { 1.0f, 1.0f, 0.0f } },
        { "switch between 0 and 1", [] { return recordOf ("0.7", "0.5", "0.2"); }, Values { 0.7f, 0.5f, 0.2f } },
        { "switch exactly one half", [] { return recordOf ("0.5", "0.5", "0.5"); }, Values { 0.5f, 0.5f, 0.5f } },
        { "empty switch", [] { return recordOf ("", "0.5", ""); }, Values { 0.0f, 0.5f, 0.0f } },
        { "switch in letters", [] { return recordOf ("on", "0.5", "yes"); }, Values { 0.0f, 0.5f, 0.0f } },
        { "switch above 1", [] { return recordOf ("2", "0.5", "1"); }, Values { 1.0f, 0.5f, 1.0f } },
        { "switches infinite", [] { return recordOf ("inf", "0.5", "-inf"); }, Values { 1.0f, 0.5f, 0.0f } },
        { "switches overflowing a float", [] { return recordOf ("1e39", "0.5", "-1e39"); }, Values { 1.0f, 0.5f, 0.0f } },
    });

    // The table asks the level parameter what it stores; the grid itself is pinned here (the
    // parameter snaps in single precision, so the stored value may sit a step off 0.457f).
    CasmiraAudioProcessor processor;
    restore (processor, recordOf ("1", "0.4567", "0"));
    EXPECT_NEAR (processor.levelParameter->get(), 0.457f, 1.0e-6f);
}

// A value text that reads as not-a-number is taken as a missing attribute: the level would
// otherwise pass its range and grid unchanged and reach the audio as NaN, and a switch would
// show NaN to the host.
TEST (StateRecordReading, NotANumberIsTakenAsAMissingAttribute)
{
    runCases ({
        { "level nan", [] { return recordOf ("0", "nan", "1"); }, Values { 0.0f, 0.25f, 1.0f } },
        { "level NaN", [] { return recordOf ("0", "NaN", "1"); }, Values { 0.0f, 0.25f, 1.0f } },
        { "level -nan", [] { return recordOf ("0", "-nan", "1"); }, Values { 0.0f, 0.25f, 1.0f } },
        { "level nan with spaces", [] { return recordOf ("0", "  NAN  ", "1"); }, Values { 0.0f, 0.25f, 1.0f } },
        { "switches nan", [] { return recordOf ("nan", "0.8", "nAn"); }, Values { 1.0f, 0.8f, 0.0f } },
    });

    CasmiraAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    restore (processor, recordOf ("1", "nan", "0"));

    juce::AudioBuffer<double> block (2, 64);
    block.clear();
    block.setSample (0, 10, 0.5);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
}

} // namespace casmira::test
