#include "processor/CasmiraAudioProcessor.h"

#include "editor/CasmiraAudioProcessorEditor.h"
#include "engine/LevelerEngine.h"
#include "processor/ClampedParameters.h"
#include "processor/MeasuringWindow.h"
#include "processor/ParameterIds.h"
#include "processor/SideChainSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace casmira
{

namespace
{
    /** A subnormal sample becomes +0; everything else, zeros and NaN included, stays as it is.
        Comparisons rather than std::fpclassify, so the per-sample loop stays free of calls.
    */
    template<typename SampleType>
    SampleType withoutSubnormal (SampleType sample)
    {
        const bool subnormal = sample != SampleType() && std::abs (sample) < std::numeric_limits<SampleType>::min();
        return subnormal ? SampleType() : sample;
    }

    bool isUsableSampleRate (double sampleRate)
    {
        return std::isfinite (sampleRate) && sampleRate > 0.0;
    }

    /** The level law as a gain factor: 10^(dB/20), evaluated through exp with the caller's ln 10. */
    double outputGainFor (double level, double ln10)
    {
        return std::exp ((levelToDecibels (level) / 20.0) * ln10);
    }
}

//==============================================================================
CasmiraAudioProcessor::CasmiraAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true).withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engine (std::make_unique<LevelerEngine>())
{
    auto enable = std::make_unique<ClampedParameterBool> (juce::ParameterID { ParameterIds::enable, 1 }, ParameterNames::enable, true);
    enableParameter = enable.get();
    addParameter (enable.release());

    // Made with juce::AudioParameterFloat's plain range constructor, which also fixes the two-decimal text
    // hosts show; the range is then narrowed to a 0.001 grid so values snap finer than they read.
    auto level = std::make_unique<ClampedParameterFloat> (juce::ParameterID { ParameterIds::level, 1 }, ParameterNames::level,
                                                          0.0f, 1.0f, 0.5f);
    level->range = juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f, false);
    levelParameter = level.get();
    addParameter (level.release());

    auto vocal = std::make_unique<ClampedParameterBool> (juce::ParameterID { ParameterIds::vocalMode, 1 }, ParameterNames::vocalMode, false);
    vocalModeParameter = vocal.get();
    addParameter (vocal.release());

    meterLevelLeft.store (0.0, std::memory_order_relaxed);
    meterLevelRight.store (0.0, std::memory_order_relaxed);
}

CasmiraAudioProcessor::~CasmiraAudioProcessor()
{
    engine.reset();
}

//==============================================================================
const juce::String CasmiraAudioProcessor::getName() const { return JucePlugin_Name; }

double CasmiraAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool CasmiraAudioProcessor::acceptsMidi() const { return false; }
bool CasmiraAudioProcessor::producesMidi() const { return false; }
bool CasmiraAudioProcessor::supportsDoublePrecisionProcessing() const { return true; }

int CasmiraAudioProcessor::getNumPrograms() { return 1; }
int CasmiraAudioProcessor::getCurrentProgram() { return 0; }
void CasmiraAudioProcessor::setCurrentProgram (int) {}
const juce::String CasmiraAudioProcessor::getProgramName (int) { return {}; }
void CasmiraAudioProcessor::changeProgramName (int, const juce::String&) {}

bool CasmiraAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* CasmiraAudioProcessor::createEditor()
{
    return new CasmiraAudioProcessorEditor (*this);
}

//==============================================================================
void CasmiraAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine->windowLength = measuringWindowLength (sampleRate);
    engine->reset();

    // The single-precision route works through this buffer; blocks longer than announced are
    // processed in pieces of this size rather than by allocating on the audio thread.
    const auto channels = std::max ({ 2, getTotalNumInputChannels(), getTotalNumOutputChannels() });
    doublePrecisionScratch.setSize (channels, std::max (1, maximumExpectedSamplesPerBlock), false, false, false);
    prepared = true;
}

void CasmiraAudioProcessor::releaseResources()
{
}

bool CasmiraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void CasmiraAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    process (buffer);
}

void CasmiraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer);
}

template<typename SampleType>
void CasmiraAudioProcessor::process (juce::AudioBuffer<SampleType>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    for (auto channel = getTotalNumInputChannels(); channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    meterLevelLeft.store (0.0, std::memory_order_relaxed);
    meterLevelRight.store (0.0, std::memory_order_relaxed);

    // A rate that is not finite and positive would turn the leveller's time constants into
    // growth; such a block passes untouched, as before the first prepareToPlay.
    const auto sampleRate = getSampleRate();

    if (! enableParameter->get() || ! prepared || numChannels == 0 || ! isUsableSampleRate (sampleRate))
        return;

    BlockSettings block;
    block.sampleRate = sampleRate;
    block.mono = getTotalNumInputChannels() < 2 || numChannels < 2;
    block.vocal = vocalModeParameter->get();
    SideChainSettings::applyTo (*engine, block.sampleRate, block.vocal, block.mono);

    double peaks[2] = { 0.0, 0.0 };

    if constexpr (std::is_same_v<SampleType, double>)
    {
        levelSamples (buffer, block);

        for (int channel = 0; channel < (block.mono ? 1 : 2); ++channel)
            peaks[channel] = buffer.getMagnitude (channel, 0, numSamples);
    }
    else
    {
        // Widen to double, level, narrow back: in pieces no longer than the prepared scratch.
        const auto piecesChannels = std::min (numChannels, doublePrecisionScratch.getNumChannels());
        const auto capacity = doublePrecisionScratch.getNumSamples();

        for (int start = 0; start < numSamples; start += capacity)
        {
            const auto length = std::min (capacity, numSamples - start);
            juce::AudioBuffer<double> piece (doublePrecisionScratch.getArrayOfWritePointers(), piecesChannels, length);

            for (int channel = 0; channel < piecesChannels; ++channel)
            {
                const auto* source = buffer.getReadPointer (channel, start);
                auto* widened = piece.getWritePointer (channel);

                for (int i = 0; i < length; ++i)
                    widened[i] = (double) source[i];
            }

            levelSamples (piece, block);

            for (int channel = 0; channel < piecesChannels; ++channel)
            {
                const auto* processed = piece.getReadPointer (channel);
                auto* destination = buffer.getWritePointer (channel, start);

                for (int i = 0; i < length; ++i)
                    destination[i] = withoutSubnormal ((float) processed[i]);

                if (channel < 2)
                    peaks[channel] = std::max (peaks[channel], piece.getMagnitude (channel, 0, length));
            }
        }
    }

    storeMeterSteps (peaks[0], peaks[1], block.mono);
}

template void CasmiraAudioProcessor::process (juce::AudioBuffer<float>&);
template void CasmiraAudioProcessor::process (juce::AudioBuffer<double>&);

void CasmiraAudioProcessor::levelSamples (juce::AudioBuffer<double>& buffer, const BlockSettings& block)
{
    auto* left = buffer.getWritePointer (0);
    auto* right = block.mono ? left : buffer.getWritePointer (1);
    const auto ln10 = std::log (10.0);

    // The gain is a pure function of the level, so it is only recomputed when the level moves.
    auto gainLevel = (double) levelParameter->get();
    auto outputGain = outputGainFor (gainLevel, ln10);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Read per sample, so automation lands on the next sample without smoothing.
        const auto level = (double) levelParameter->get();

        if (level != gainLevel)
        {
            gainLevel = level;
            outputGain = outputGainFor (level, ln10);
        }

        engine->processSample (left[i], right[i], left + i, right + i,
                               block.sampleRate, outputGain, block.vocal, block.mono);

        // The trim can take the tiniest limited samples below the normal range; hosts and the
        // plug-ins after this one should never be handed subnormal numbers.
        left[i] = withoutSubnormal (left[i]);

        if (! block.mono)
            right[i] = withoutSubnormal (right[i]);
    }
}

void CasmiraAudioProcessor::storeMeterSteps (double peakLeft, double peakRight, bool mono)
{
    const auto left = meterIndexForLevel (peakLeft);
    meterLevelLeft.store (left, std::memory_order_relaxed);
    meterLevelRight.store (mono ? left : meterIndexForLevel (peakRight), std::memory_order_relaxed);
}

double CasmiraAudioProcessor::meterIndexForLevel (double peakMagnitude) const
{
    if (std::fpclassify (peakMagnitude) != FP_NORMAL)
        return 1.0;

    // The lower edge of each lamp above the bottom one, in dB; the top lamp starts at +2.9 dB.
    static constexpr double lampThresholdsDb[] = { -48.0, -36.0, -24.0, -18.0, -12.0, -9.0, -6.0, -3.0, 0.0, 2.9 };

    const auto levelDb = 20.0 * std::log10 (peakMagnitude);
    double step = 1.0;

    for (auto threshold : lampThresholdsDb)
    {
        if (levelDb < threshold)
            return step;

        step += 1.0;
    }

    return step;
}

} // namespace casmira
