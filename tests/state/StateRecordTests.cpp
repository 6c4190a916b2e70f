// Writing the state record and reading it back: the layout binds every project ever saved, so
// the bytes are compared exactly.

#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace casmira::test
{

namespace
{
    // This is the element a new instance writes. The first test checks that it has 96 characters.
    const std::string defaultText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                                    "<MYPLUGINSETTINGS dbEnable=\"1\" dbMain=\"0.5\" dbVocal=\"0\"/>";

    std::string writtenText (CasmiraAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return textOf (block);
    }

    std::string levelTextWritten (CasmiraAudioProcessor& processor, float level)
    {
        // The level is set through the host path so that the parameter snaps it, just as a host
        // change would.
        processor.levelParameter->setValueNotifyingHost (level);
        const auto xml = juce::parseXML (juce::String (writtenText (processor)));
        // "<no element>" makes a parse failure show up as a mismatch in the failure message
        // instead of an empty text.
        return xml != nullptr ? xml->getStringAttribute ("dbMain").toStdString() : "<no element>";
    }

    /** The framework's double form, rebuilt from its description for values from 0 to 1:
        0 and whole numbers get one decimal; otherwise 16 decimals from 0.1 up, 17 from 0.01,
        18 from 0.001, 19 from 0.0001, rounded, then trailing zeros dropped down to one digit.
    */
    std::string doubleFormOf (double x)
    {
        if (x == 0.0)
            return "0.0";

        // In the range 0 to 1 only 1 is whole here, and "%.1f" gives "1.0".
        if (x == std::floor (x))
        {
            char text[32];
            std::snprintf (text, sizeof text, "%.1f", x);
            return text;
        }

        // For example, 0.05 gets 17 decimals and 0.001 gets 18, chosen by the value's magnitude.
        const int decimals = x >= 0.1 ? 16 : x >= 0.01 ? 17
                                         : x >= 0.001  ? 18
                                                       : 19;
        char text[64];
        std::snprintf (text, sizeof text, "%.*f", decimals, x);

        std::string result (text);
        // Zeros are stripped while one digit stays after the point: "0.5000000000000000" becomes
        // "0.5" and "1.0" is kept.
        while (result.back() == '0' && result[result.size() - 2] != '.')
            result.pop_back();

        return result;
    }

    /** Counts calls to the state operations, to see which route the per-program variants take. */
    struct CountingProcessor : public CasmiraAudioProcessor
    {
        void getStateInformation (juce::MemoryBlock& destData) override
        {
            ++gets;
            CasmiraAudioProcessor::getStateInformation (destData);
        }

        void setStateInformation (const void* data, int sizeInBytes) override
        {
            ++sets;
            // The pointer and size are kept to show the program variant passes on the caller's
            // buffer itself.
            lastData = data;
            lastSize = sizeInBytes;
            CasmiraAudioProcessor::setStateInformation (data, sizeInBytes);
        }

        int gets = 0, sets = 0;
        const void* lastData = nullptr;
        int lastSize = -1;
    };
}

//==============================================================================
TEST (StateRecord, ANewInstanceWritesTheDefaultBlockByteForByte)
{
    CasmiraAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    ASSERT_EQ (defaultText.size(), 96u);
    EXPECT_EQ (toBytes (block), wellFormedBlock (defaultText));

    const Bytes start { 0x56, 0x43, 0x32, 0x21, 0x60, 0x00, 0x00, 0x00, 0x3C, 0x3F, 0x78, 0x6D };
    const auto bytes = toBytes (block);
    // 8 header bytes plus 96 text bytes plus one zero byte make 105.
    ASSERT_EQ (bytes.size(), 105u);
    EXPECT_TRUE (std::equal (start.begin(), start.end(), bytes.begin()));
    EXPECT_EQ (bytes.back(), 0);
}

TEST (StateRecord, ReplacesTheWholeDestination)
{
    CasmiraAudioProcessor processor;

    // Each destination is prefilled with 0xAA, and the result must equal a fresh block, so nothing
    // is left over or added.
    for (int previousSize : { 0, 3, 105, 4096 })
    {
        juce::MemoryBlock block ((size_t) previousSize);

        if (previousSize > 0)
            block.fillWith (0xAA);

        processor.getStateInformation (block);
        EXPECT_EQ (toBytes (block), wellFormedBlock (defaultText)) << "destination held " << previousSize << " bytes";
    }
}

TEST (StateRecord, WritesTheSwitchesAsOneOrZeroInAttributeOrder)
{
    struct Case
    {
        float enable, vocal;
        const char* text;
    };
    // A switch is written as 1 from 0.5 upward and as 0 below it.
    const Case cases[] = {
        { 0.0f, 1.0f, "dbEnable=\"0\" dbMain=\"0.5\" dbVocal=\"1\"" },
        { 0.5f, 0.49f, "dbEnable=\"1\" dbMain=\"0.5\" dbVocal=\"0\"" },
        { 0.7f, 0.3f, "dbEnable=\"1\" dbMain=\"0.5\" dbVocal=\"0\"" },
        { std::nanf (""), 1.0f, "dbEnable=\"1\" dbMain=\"0.5\" dbVocal=\"1\"" }, // NaN leaves the switch on
    };

    for (const auto& c : cases)
    {
        CasmiraAudioProcessor processor;
        processor.enableParameter->setValueNotifyingHost (c.enable);
        processor.vocalModeParameter->setValueNotifyingHost (c.vocal);

        EXPECT_EQ (writtenText (processor),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MYPLUGINSETTINGS " + std::string (c.text) + "/>")
            << "enable " << c.enable << ", vocal " << c.vocal;
    }
}

TEST (StateRecord, WritesTheLevelInTheFrameworksDoubleForm)
{
    // The level parameter snaps on the 0.001 grid in single precision, so a few grid values are
    // held one step above the single-precision number nearest them (0.75 as 0.75000006); the
    // text is that of the value held.
    struct Case
    {
        float level;
        const char* text;
    };
    const Case cases[] = {
        { 0.0f, "0.0" },
        { 1.0f, "1.0" },
        { 0.5f, "0.5" },
        { 0.25f, "0.25" },
        { 0.123f, "0.1230000033974648" },
        { 0.3f, "0.300000011920929" },
        { 0.05f, "0.05000000074505806" },
        { 0.001f, "0.001000000047497451" },
        { 0.75f, "0.7500000596046448" },
        { 0.7f, "0.7000000476837158" },
        { 0.005f, "0.005000000353902578" },
    };

    CasmiraAudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (levelTextWritten (processor, c.level), c.text) << "level " << c.level;

    // Where the parameter holds exactly the nearest single-precision number, the text is the one
    // every earlier build wrote for it.
    for (float level : { 0.123f, 0.3f, 0.05f, 0.001f })
        EXPECT_EQ (levelAsStored (processor, level), level);
}

TEST (StateRecord, EveryLevelOnTheGridIsWrittenInTheDoubleForm)
{
    CasmiraAudioProcessor processor;

    // All 1001 grid points are compared with the double form of the value actually held, not the
    // value requested.
    for (int k = 0; k <= 1000; ++k)
    {
        const auto text = levelTextWritten (processor, (float) k / 1000.0f);
        EXPECT_EQ (text, doubleFormOf ((double) processor.levelParameter->get())) << "level " << k << "/1000";
    }
}

TEST (StateRecord, RoundTripGivesBackEveryLevelBitForBitAndBothSwitches)
{
    CasmiraAudioProcessor writer, reader;

    for (int k = 0; k <= 1000; ++k)
    {
        // enable alternates with k and vocal changes every second k, so all four switch
        // combinations occur.
        const Values written { (float) (k % 2), (float) k / 1000.0f, (float) ((k / 2) % 2) };
        setValues (writer, written);
        // The reader starts with opposite switches and a level 500 grid steps away (mod 1001), so
        // every value must actually change.
        setValues (reader, { 1.0f - written.enable, (float) ((k + 500) % 1001) / 1000.0f, 1.0f - written.vocal });

        juce::MemoryBlock block;
        writer.getStateInformation (block);
        reader.setStateInformation (block.getData(), (int) block.getSize());

        ASSERT_EQ (valuesOf (reader), valuesOf (writer)) << "level " << k << "/1000, record " << textOf (block);
    }
}

TEST (StateRecord, ProgramVariantsForwardToTheBankOperationsAsVirtualCalls)
{
    CountingProcessor processor;
    setValues (processor, { 0.0f, 0.612f, 1.0f });
    // Calling through the base class reference goes through virtual dispatch, as the framework's
    // own calls do.
    auto& asFrameworkSeesIt = static_cast<juce::AudioProcessor&> (processor);

    juce::MemoryBlock bank, program;
    asFrameworkSeesIt.getStateInformation (bank);
    asFrameworkSeesIt.getCurrentProgramStateInformation (program);

    // Two gets show that the program variant also went through the override.
    EXPECT_EQ (processor.gets, 2);
    EXPECT_EQ (toBytes (program), toBytes (bank));

    CountingProcessor other;
    static_cast<juce::AudioProcessor&> (other).setCurrentProgramStateInformation (program.getData(), (int) program.getSize());

    EXPECT_EQ (other.sets, 1);
    // The same pointer shows the data was passed on, not copied into another buffer.
    EXPECT_EQ (other.lastData, program.getData());
    EXPECT_EQ (other.lastSize, (int) program.getSize());
    EXPECT_EQ (valuesOf (other), valuesOf (processor));
}

TEST (StateRecord, RestoringAnnouncesAllThreeParametersInOrderWithoutGestures)
{
    CasmiraAudioProcessor processor;
    setValues (processor, { 1.0f, 0.3f, 0.0f });

    juce::MemoryBlock unchanged;
    processor.getStateInformation (unchanged);

    ListenerLog log (processor);
    // Restoring the state the processor already holds still sends three announcements.
    processor.setStateInformation (unchanged.getData(), (int) unchanged.getSize());

    // The expected level is the snapped value of 0.3, as the parameter stores it.
    const float level = levelAsStored (processor, 0.3f);
    ASSERT_EQ (log.hostChanges.size(), 3u) << "announced even though nothing changed";
    ASSERT_EQ (log.parameterChanges.size(), 3u);

    const ListenerLog::Change expected[] = { { 0, 1.0f }, { 1, level }, { 2, 0.0f } };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (log.hostChanges[i].index, expected[i].index);
        EXPECT_EQ (log.hostChanges[i].value, expected[i].value);
        EXPECT_EQ (log.parameterChanges[i].index, expected[i].index);
        EXPECT_EQ (log.parameterChanges[i].value, expected[i].value);
    }

    EXPECT_EQ (log.gestures, 0);
    EXPECT_EQ (log.otherCalls, 0);
}

} // namespace casmira::test
