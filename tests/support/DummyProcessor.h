#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace casmira::test
{

/** The framework's processor with every required operation a no-op: no MIDI, no editor, no
    tail, one unnamed program, no state, audio untouched. A test processor overrides only what
    it is about. Base is juce::AudioProcessor, or juce::AudioPluginInstance for a processor a
    host-side test treats as a loaded plug-in.
*/
template<typename Base = juce::AudioProcessor>
class DummyProcessor : public Base
{
public:
    using Base::Base;

    const juce::String getName() const override { return "Dummy"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using Base::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace casmira::test
