// What the processor answers an AAX host. The AAX wrapper cannot be compiled without the AAX
// SDK, so its description of the effect is walked through here the way the framework's wrapper
// does it: a processor made for the AAX format, asked for its names, buses, layout rule and
// plug-in identifiers for every pair of the wrapper's stem formats, then deleted unprepared.

#include "processor/CasmiraAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace casmira::test
{

namespace
{
    constexpr juce::int32 fourCharCode (const char (&code)[5])
    {
        return (juce::int32) (((juce::uint32) (unsigned char) code[0] << 24) | ((juce::uint32) (unsigned char) code[1] << 16)
                              | ((juce::uint32) (unsigned char) code[2] << 8) | (juce::uint32) (unsigned char) code[3]);
    }

    using Layout = juce::AudioProcessor::BusesLayout;
    using Sets = juce::AudioChannelSet;

    /** The wrapper's list of AAX stem formats, in its order, as the channel sets it maps them to. */
    std::vector<Sets> aaxStemFormats()
    {
        return { Sets::mono(), Sets::stereo(), Sets::createLCR(), Sets::createLCRS(), Sets::quadraphonic(),
                 Sets::create5point0(), Sets::create5point1(), Sets::create6point0(), Sets::create6point1(),
                 Sets::create7point0SDDS(), Sets::create7point1SDDS(), Sets::create7point0(), Sets::create7point1(),
                 Sets::create7point0point2(), Sets::create7point1point2(),
                 Sets::ambisonic (1), Sets::ambisonic (2), Sets::ambisonic (3) };
    }

    std::unique_ptr<juce::AudioProcessor> createForAax()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    Layout defaultLayoutWithAllBuses (const juce::AudioProcessor& p)
    {
        Layout layout;

        for (int i = 0; i < p.getBusCount (true); ++i)
            layout.inputBuses.add (p.getBus (true, i)->getDefaultLayout());

        for (int i = 0; i < p.getBusCount (false); ++i)
            layout.outputBuses.add (p.getBus (false, i)->getDefaultLayout());

        return layout;
    }

    /** The wrapper's mapping from a main input and output set to a full layout, for a processor
        with one input and one output bus (the branches for side-chains and auxiliary outputs do
        not apply and are checked not to).
    */
    bool fullLayoutFromMainLayout (const juce::AudioProcessor& p, const Sets& mainInput, const Sets& mainOutput, Layout& fullLayout)
    {
        EXPECT_EQ (p.getBusCount (true), 1);
        EXPECT_EQ (p.getBusCount (false), 1);

        auto currentLayout = defaultLayoutWithAllBuses (p);
        EXPECT_TRUE (p.checkBusesLayoutSupported (currentLayout));

        if (! p.getBus (true, 0)->isLayoutSupported (mainInput, &currentLayout))
            return false;

        if (! p.getBus (false, 0)->isLayoutSupported (mainOutput, &currentLayout))
            return false;

        if (currentLayout.inputBuses.getReference (0) != mainInput)
            return false;

        if (! p.checkBusesLayoutSupported (currentLayout))
            return false;

        fullLayout = currentLayout;
        return true;
    }

    struct Component
    {
        Sets input, output;
        juce::int32 nativeId, audioSuiteId;
    };

    struct Description
    {
        juce::StringArray names;
        std::vector<Component> components;
    };

    Description describeEffect (const std::function<bool (const Sets&)>& hostSupports)
    {
        Description description;
        auto plugin = createForAax();
        EXPECT_EQ (plugin->wrapperType, juce::AudioProcessor::wrapperType_AAX);

        description.names = plugin->getAlternateDisplayNames();
        description.names.insert (0, JucePlugin_Name);
        description.names.removeDuplicates (false);

        const auto formats = aaxStemFormats();

        for (const auto& input : formats)
        {
            for (const auto& output : formats)
            {
                if (! hostSupports (input) || ! hostSupports (output))
                    continue;

                Layout full;

                if (! fullLayoutFromMainLayout (*plugin, input, output, full))
                    continue;

                description.components.push_back ({ full.getMainInputChannelSet(), full.getMainOutputChannelSet(),
                                                    plugin->getAAXPluginIDForMainBusConfig (full.getMainInputChannelSet(), full.getMainOutputChannelSet(), false),
                                                    plugin->getAAXPluginIDForMainBusConfig (full.getMainInputChannelSet(), full.getMainOutputChannelSet(), true) });
            }
        }

        return description; // the processor goes without ever having been prepared
    }
}

//==============================================================================
TEST (AaxDescription, PluginIdentifiersAreTheFrameworkDefaults)
{
    CasmiraAudioProcessor processor;

    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (Sets::mono(), Sets::mono(), false), fourCharCode ("jcbb"));
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (Sets::mono(), Sets::mono(), true), fourCharCode ("jybb"));
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (Sets::stereo(), Sets::stereo(), false), fourCharCode ("jccc"));
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (Sets::stereo(), Sets::stereo(), true), fourCharCode ("jycc"));
}

TEST (AaxDescription, AHostWithEveryStemFormatSeesMonoThenStereo)
{
    const auto description = describeEffect ([] (const Sets&) { return true; });

    EXPECT_EQ (description.names, juce::StringArray ("Casmira"));
    ASSERT_EQ (description.components.size(), 2u);

    EXPECT_EQ (description.components[0].input, Sets::mono());
    EXPECT_EQ (description.components[0].output, Sets::mono());
    EXPECT_EQ (description.components[0].nativeId, fourCharCode ("jcbb"));
    EXPECT_EQ (description.components[0].audioSuiteId, fourCharCode ("jybb"));

    EXPECT_EQ (description.components[1].input, Sets::stereo());
    EXPECT_EQ (description.components[1].output, Sets::stereo());
    EXPECT_EQ (description.components[1].nativeId, fourCharCode ("jccc"));
    EXPECT_EQ (description.components[1].audioSuiteId, fourCharCode ("jycc"));
}

TEST (AaxDescription, AHostWithOnlyStereoSeesOnlyStereo)
{
    const auto description = describeEffect ([] (const Sets& set) { return set == Sets::stereo(); });

    ASSERT_EQ (description.components.size(), 1u);
    EXPECT_EQ (description.components[0].input, Sets::stereo());
    EXPECT_EQ (description.components[0].output, Sets::stereo());
    EXPECT_EQ (description.components[0].nativeId, fourCharCode ("jccc"));
    EXPECT_EQ (description.components[0].audioSuiteId, fourCharCode ("jycc"));
}

TEST (AaxDescription, AHostWithoutMonoOrStereoSeesNoComponent)
{
    const auto description = describeEffect ([] (const Sets& set) { return set.size() > 2; });
    EXPECT_TRUE (description.components.empty());
}

TEST (AaxDescription, DescribingOftenLeavesNothingBehind)
{
    // The wrapper makes and deletes a processor every time a host scans the plug-in.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (describeEffect ([] (const Sets&) { return true; }).components.size(), 2u);
}

} // namespace casmira::test
