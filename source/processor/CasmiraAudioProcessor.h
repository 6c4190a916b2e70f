#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace casmira
{

class LevelerEngine;

//==============================================================================
/**
    The plug-in's audio processor: one per plug-in instance.

    It publishes the three host parameters, accepts mono or stereo, runs every
    block through the leveller one sample at a time in double precision and
    leaves two meter steps (0 to 11) for the editor.
*/
class CasmiraAudioProcessor : public juce::AudioProcessor
{
public:
    //==============================================================================
    CasmiraAudioProcessor();
    ~CasmiraAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool supportsDoublePrecisionProcessing() const override;

    //==============================================================================
    /** The meter step (1 to 11) for a block's output peak magnitude. */
    double meterIndexForLevel (double peakMagnitude) const;

    //==============================================================================
    // Owned by juce::AudioProcessor once added; the editor reads them.
    juce::AudioParameterBool* enableParameter = nullptr;
    juce::AudioParameterBool* vocalModeParameter = nullptr;
    juce::AudioParameterFloat* levelParameter = nullptr;

    // Written whole by the audio thread, read whole by the editor's painting.
    std::atomic<double> meterLevelLeft { 0.0 };
    std::atomic<double> meterLevelRight { 0.0 };

private:
    //==============================================================================
    /** What every sample of one block shares: read once when the block starts. */
    struct BlockSettings
    {
        double sampleRate = 0.0;
        bool mono = false;
        bool vocal = false;
    };

    template<typename SampleType>
    void process (juce::AudioBuffer<SampleType>& buffer);

    void levelSamples (juce::AudioBuffer<double>& buffer, const BlockSettings& block);
    void storeMeterSteps (double peakLeft, double peakRight, bool mono);

    std::unique_ptr<LevelerEngine> engine;

    // Used by the single-precision route, so it never allocates on the audio thread.
    juce::AudioBuffer<double> doublePrecisionScratch;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CasmiraAudioProcessor)
};

} // namespace casmira
