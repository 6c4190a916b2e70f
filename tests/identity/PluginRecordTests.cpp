// What a VST2 host reads from the built binary, asked through the plain C ABI with no framework
// in between. Built for both word sizes (scripts/test-i386.sh).

#include "RawVstPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace casmira::test
{

namespace
{
    // Packs four characters with the first in the top byte; the unsigned char casts keep bytes
    // above 127 from sign-extending into the higher bytes.
    constexpr Vst2::VstInt32 fourCharCode (const char (&code)[5])
    {
        return (Vst2::VstInt32) (((std::uint32_t) (unsigned char) code[0] << 24) | ((std::uint32_t) (unsigned char) code[1] << 16)
                                 | ((std::uint32_t) (unsigned char) code[2] << 8) | (std::uint32_t) (unsigned char) code[3]);
    }

    // The opcodes hosts send, by number, so a wrong value in our ABI header cannot hide here.
    static_assert (Vst2::effGetPlugCategory == 35 && Vst2::effGetEffectName == 45 && Vst2::effGetVendorString == 47
                   && Vst2::effGetProductString == 48 && Vst2::effGetVendorVersion == 49 && Vst2::effCanDo == 51
                   && Vst2::effGetTailSize == 52 && Vst2::effGetVstVersion == 58 && Vst2::effGetChunk == 23
                   && Vst2::effSetChunk == 24 && Vst2::effSetBypass == 44);

    // Every expected record starts with this declaration, its trailing space included, directly
    // before the settings element.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    std::vector<std::uint8_t> recordOf (const std::string& element)
    {
        const auto text = declaration + element;
        const auto length = (std::uint32_t) text.size();
        // Eight header bytes: four fixed ones, then the text length lowest byte first. For the
        // default record's 96 characters, that is 96, 0, 0, 0.
        const std::uint8_t header[] { 0x56, 0x43, 0x32, 0x21,
                                      (std::uint8_t) length, (std::uint8_t) (length >> 8),
                                      (std::uint8_t) (length >> 16), (std::uint8_t) (length >> 24) };

        // The length field leaves out the zero byte added after the text, so a record is 8 + text
        // + 1 bytes long.
        std::vector<std::uint8_t> bytes (sizeof (header) + text.size() + 1, 0); // ends in a zero byte
        std::copy (std::begin (header), std::end (header), bytes.begin());
        std::copy (text.begin(), text.end(), bytes.begin() + (std::ptrdiff_t) sizeof (header));
        return bytes;
    }

    std::unique_ptr<RawVstPlugin> loadPlugin()
    {
        std::string error;
        auto plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    std::vector<std::uint8_t> chunkOf (RawVstPlugin& plugin, Vst2::VstInt32 index)
    {
        void* data = nullptr;
        // The plug-in answers with the size and puts a pointer to its bytes in data; index 0 is
        // the bank route and 1 the program route.
        const auto size = plugin.dispatch (Vst2::effGetChunk, index, 0, &data);

        // A missing pointer or a non-positive size gives an empty vector, which matches no record.
        if (data == nullptr || size <= 0)
            return {};

        const auto* bytes = static_cast<const std::uint8_t*> (data);
        // The bytes are copied at once, so later comparisons do not depend on the plug-in's buffer
        // staying valid.
        return std::vector<std::uint8_t> (bytes, bytes + size);
    }

    // Takes the bytes by value so the buffer lives through the call; the size goes in the value
    // argument.
    void setChunk (RawVstPlugin& plugin, Vst2::VstInt32 index, std::vector<std::uint8_t> bytes)
    {
        plugin.dispatch (Vst2::effSetChunk, index, (Vst2::VstIntPtr) bytes.size(), bytes.data());
    }
}

//==============================================================================
TEST (PluginRecord, CarriesTheProductsIdentity)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& effect = plugin->effect();

    // These fields are read straight from the record the entry point returned, without any
    // dispatcher call.
    EXPECT_EQ (effect.magic, fourCharCode ("VstP"));
    EXPECT_EQ (effect.uniqueID, fourCharCode ("Kwol"));
    EXPECT_EQ (effect.version, 0x20504);
    EXPECT_EQ (effect.numPrograms, 1);
    EXPECT_EQ (effect.numParams, 3);
    EXPECT_EQ (effect.numInputs, 2);
    EXPECT_EQ (effect.numOutputs, 2);
    EXPECT_EQ (effect.initialDelay, 0);
    // Checked both as a raw number and as named flags, so a wrong flag constant in the ABI header
    // cannot hide.
    EXPECT_EQ (effect.flags, 0x1231);
    EXPECT_EQ (effect.flags, Vst2::effFlagsHasEditor | Vst2::effFlagsCanReplacing | Vst2::effFlagsProgramChunks
                                 | Vst2::effFlagsNoSoundInStop | Vst2::effFlagsCanDoubleReplacing);
    EXPECT_NE (effect.processReplacing, nullptr);
    EXPECT_NE (effect.processDoubleReplacing, nullptr);
}

TEST (PluginRecord, AnswersTheIdentityRequests)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->dispatch (Vst2::effGetPlugCategory), Vst2::kPlugCategEffect);
    // The category is also compared by number, like the opcodes above.
    EXPECT_EQ (plugin->dispatch (Vst2::effGetPlugCategory), 1);
    EXPECT_EQ (plugin->getString (Vst2::effGetEffectName), "Casmira");
    EXPECT_EQ (plugin->getString (Vst2::effGetProductString), "Casmira");
    EXPECT_EQ (plugin->getString (Vst2::effGetVendorString), "PELLARINE");
    EXPECT_EQ (plugin->dispatch (Vst2::effGetVendorVersion), 0x20504);
    EXPECT_EQ (plugin->dispatch (Vst2::effGetVstVersion), 2400);
    EXPECT_EQ (plugin->dispatch (Vst2::effGetTailSize), 0);

    // Preparing at 48 kHz in single precision must not change the tail reported before preparing.
    plugin->startProcessing (48000.0, 512, false);
    EXPECT_EQ (plugin->dispatch (Vst2::effGetTailSize), 0) << "the tail stays 0 at any sample rate";
}

TEST (PluginRecord, AnswersTheCanDoQuestions)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Question
    {
        const char* text;
        Vst2::VstIntPtr answer;
    };
    // By the VST2 convention, 1 means yes, -1 means no and 0 means unknown. Every MIDI event
    // question gets a firm no, while MPE and an unknown name get 0.
    const Question questions[] = {
        { "receiveVstEvents", -1 },
        { "receiveVstMidiEvent", -1 },
        { "receiveVstMidiEvents", -1 },
        { "sendVstEvents", -1 },
        { "sendVstMidiEvent", -1 },
        { "sendVstMidiEvents", -1 },
        { "bypass", 1 },
        { "MPE", 0 },
        { "noSuchAbility", 0 },
    };

    for (const auto& question : questions)
    {
        // Copied into a writable string because the dispatcher takes a non-const pointer.
        std::string text (question.text);
        EXPECT_EQ (plugin->dispatch (Vst2::effCanDo, 0, 0, text.data()), question.answer) << question.text;
    }
}

TEST (PluginRecord, PublishesTheParametersInProcessorOrder)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getString (Vst2::effGetParamName, 0), "Enable");
    EXPECT_EQ (plugin->getString (Vst2::effGetParamName, 1), "Level");
    EXPECT_EQ (plugin->getString (Vst2::effGetParamName, 2), "Vocal Mode");

    // The defaults before any change: enabled, level at half, vocal mode off.
    EXPECT_EQ (plugin->getParameter (0), 1.0f);
    EXPECT_EQ (plugin->getParameter (1), 0.5f);
    EXPECT_EQ (plugin->getParameter (2), 0.0f);

    // Each index drives the attribute of its own identifier in the record.
    plugin->setParameter (0, 0.0f);
    plugin->setParameter (1, 0.25f);
    plugin->setParameter (2, 1.0f);
    // The new values differ from each other and from each parameter's default, so an attribute
    // written from the wrong index shows in the record.
    EXPECT_EQ (chunkOf (*plugin, 0), recordOf ("<MYPLUGINSETTINGS dbEnable=\"0\" dbMain=\"0.25\" dbVocal=\"1\"/>"));
}

TEST (PluginRecord, GivesTheStateRecordThroughTheBankAndTheProgramRoute)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto expected = recordOf ("<MYPLUGINSETTINGS dbEnable=\"1\" dbMain=\"0.5\" dbVocal=\"0\"/>");
    // Worked size: the declaration is 39 characters and the element 57, so 8 + 96 + 1 = 105 bytes.
    ASSERT_EQ (expected.size(), 105u);
    EXPECT_EQ (chunkOf (*plugin, 0), expected);
    // The bank and program routes must give byte-identical records.
    EXPECT_EQ (chunkOf (*plugin, 1), expected);
}

TEST (PluginRecord, RestoresTheStateRecordThroughTheBankAndTheProgramRoute)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto bank = recordOf ("<MYPLUGINSETTINGS dbEnable=\"0\" dbMain=\"0.25\" dbVocal=\"1\"/>");
    // Restoring through the bank route sets all three parameters, and the same bytes come back
    // out.
    setChunk (*plugin, 0, bank);
    EXPECT_EQ (plugin->getParameter (0), 0.0f);
    EXPECT_EQ (plugin->getParameter (1), 0.25f);
    EXPECT_EQ (plugin->getParameter (2), 1.0f);
    EXPECT_EQ (chunkOf (*plugin, 0), bank);

    const auto program = recordOf ("<MYPLUGINSETTINGS dbEnable=\"1\" dbMain=\"0.75\" dbVocal=\"0\"/>");
    // The program route restores too, here moving every parameter again.
    setChunk (*plugin, 1, program);
    EXPECT_EQ (plugin->getParameter (0), 1.0f);
    EXPECT_NEAR (plugin->getParameter (1), 0.75f, 1.0e-7f);
    EXPECT_EQ (plugin->getParameter (2), 0.0f);

    // Nothing to restore, and a block that is no record: both leave everything as it is.
    const auto before = chunkOf (*plugin, 0);
    // A null pointer with zero size, a header claiming zero text length, and 64 bytes of 0xFF
    // through the program route must each be ignored.
    plugin->dispatch (Vst2::effSetChunk, 0, 0, nullptr);
    setChunk (*plugin, 0, { 'V', 'C', '2', '!', 0, 0, 0, 0, 0 });
    setChunk (*plugin, 1, std::vector<std::uint8_t> (64, 0xFF));
    // Compared against the record taken before the three calls.
    EXPECT_EQ (chunkOf (*plugin, 0), before);
}

TEST (PluginRecord, AHostAnsweringTheVersionQueryWithZeroGetsNoPlugin)
{
    int versionQueries = 0;
    std::string error;
    // The host callback answers 0 to every opcode, version query included, and counts the version
    // queries.
    auto plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error,
                                      [&versionQueries] (Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*, float)
                                          -> Vst2::VstIntPtr {
                                          versionQueries += opcode == Vst2::audioMasterVersion ? 1 : 0;
                                          return 0;
                                      });

    EXPECT_EQ (plugin, nullptr);
    // The count shows that the plug-in did ask for the host's version before the load came back
    // empty.
    EXPECT_GE (versionQueries, 1);
}

TEST (PluginRecord, ExportsBothEntryPoints)
{
    // Opened with immediate binding and local scope; the handle is closed once both lookups are
    // done.
    auto* library = dlopen (CASMIRA_PLUGIN_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();

    // Both names must resolve, so a host looking up either entry point finds the plug-in.
    auto* pluginMain = dlsym (library, "VSTPluginMain");
    auto* main = dlsym (library, "main");
    EXPECT_NE (pluginMain, nullptr);
    EXPECT_NE (main, nullptr);

    dlclose (library);
}

} // namespace casmira::test
