#include "processor/CasmiraAudioProcessor.h"

/** The format wrappers create one processor per plug-in instance through this. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new casmira::CasmiraAudioProcessor();
}
