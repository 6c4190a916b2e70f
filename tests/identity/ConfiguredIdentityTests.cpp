// The identity values the build configuration hands to the framework's format wrappers. Both
// deliverables are built from these settings; the AAX build cannot be made here, so its values
// are checked where the wrapper would read them.

#include "processor/CasmiraAudioProcessor.h"

#include <gtest/gtest.h>

namespace casmira::test
{

namespace
{
    constexpr juce::int32 fourCharCode (const char (&code)[5])
    {
        return (juce::int32) (((juce::uint32) (unsigned char) code[0] << 24) | ((juce::uint32) (unsigned char) code[1] << 16)
                              | ((juce::uint32) (unsigned char) code[2] << 8) | (juce::uint32) (unsigned char) code[3]);
    }
}

TEST (ConfiguredIdentity, CommonSettings)
{
    EXPECT_STREQ (JucePlugin_Name, "Casmira");
    EXPECT_STREQ (JucePlugin_Desc, "Casmira");
    EXPECT_STREQ (JucePlugin_Manufacturer, "PELLARINE");
    EXPECT_EQ (JucePlugin_ManufacturerCode, fourCharCode ("Manu"));
    EXPECT_EQ (JucePlugin_PluginCode, fourCharCode ("Kwol"));
    EXPECT_STREQ (JucePlugin_VersionString, "2.5.4");
    EXPECT_EQ (JucePlugin_VersionCode, 0x20504);
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
    EXPECT_EQ (JucePlugin_IsMidiEffect, 0);

#ifdef JucePlugin_PreferredChannelConfigurations
    ADD_FAILURE() << "fixed channel configurations would bypass the processor's layout rule";
#endif
}

TEST (ConfiguredIdentity, Vst2Settings)
{
    EXPECT_EQ (JucePlugin_VSTUniqueID, fourCharCode ("Kwol"));
    EXPECT_STREQ (JUCE_STRINGIFY (JucePlugin_VSTCategory), "kPlugCategEffect");

#ifdef JucePlugin_VSTChunkStructureVersion
    ADD_FAILURE() << "the record's version field must be the version code";
#endif
}

TEST (ConfiguredIdentity, AaxSettings)
{
    EXPECT_STREQ (JUCE_STRINGIFY (JucePlugin_AAXIdentifier), "com.pellarine.Casmira");
    EXPECT_EQ (JucePlugin_AAXCategory, 2) << "Dynamics";
    EXPECT_EQ (JucePlugin_AAXManufacturerCode, fourCharCode ("Manu"));
    EXPECT_EQ (JucePlugin_AAXProductId, fourCharCode ("Kwol"));
    EXPECT_EQ (JucePlugin_AAXDisableBypass, 0);
    EXPECT_EQ (JucePlugin_AAXDisableMultiMono, 0);

#if defined(JucePlugin_AAXDisableAudioSuite) && JucePlugin_AAXDisableAudioSuite
    ADD_FAILURE() << "every component must carry an AudioSuite identifier";
#endif
}

TEST (ConfiguredIdentity, AaxHostSeesNoMetersAndAddsItsOwnBypass)
{
    CasmiraAudioProcessor processor;

    // The AAX wrapper adds "Master Bypass" only when the processor has no bypass parameter, and
    // describes a meter for every parameter of a meter category.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    for (auto* parameter : processor.getParameters())
        EXPECT_NE (((unsigned int) parameter->getCategory() & 0xffff0000) >> 16, 2u) << parameter->getName (100);
}

} // namespace casmira::test
