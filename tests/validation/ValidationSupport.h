#pragma once

#include <OfflineRenderer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** Helpers of the validation suite: the built plug-in loaded through the framework's VST2 host,
    with every process call into it watched, test material, and the checks every output passes.
*/
namespace casmira::test
{
using Precision = casmira::host::Precision;

/** Output channel count of a hosting: mono or stereo. */
enum class Channels
{
    mono = 1,
    stereo = 2
};

std::string describe (double sampleRate, Channels channels, Precision precision);

//==============================================================================
/** The built Casmira.so, loaded through the VST2 host as a host would load it. Must be made
        and destroyed on the message thread (the test program's main thread).
    */
class HostedPlugin
{
public:
    HostedPlugin (Channels channels, Precision precision, double sampleRate, int announcedBlockSize);
    ~HostedPlugin();

    juce::AudioPluginInstance& instance() { return *plugin; }
    juce::AudioPluginInstance* operator->() { return plugin.get(); }

    /** The host's start of playback (also the first one): rate, announced block size, mains on. */
    void prepare (double sampleRate, int announcedBlockSize);

    /** The host's stop: processing stopped and mains off. */
    void release();

    void process (juce::AudioBuffer<float>& block);
    void process (juce::AudioBuffer<double>& block);
    void processBypassed (juce::AudioBuffer<float>& block);
    void processBypassed (juce::AudioBuffer<double>& block);

    /** Asks the plug-in for its state record through its own dispatcher (effGetChunk), with no
        host code around the call; gives the record's size.
    */
    std::size_t stateRecordSizeAskedDirectly();

    Precision precision;
    int numChannels;

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::MidiBuffer midi;
};

/** Loads the plug-in without preparing it. */
std::unique_ptr<juce::AudioPluginInstance> loadUnprepared();

//==============================================================================
/** Heap allocations made inside the plug-in's process callbacks, on any thread, since the
        suite started; every instance's callbacks are watched.
    */
std::size_t allocationsInProcessCalls();

/** How many process callbacks the plug-in has run, to show the watch is in place. */
std::size_t processCallsSeen();

//==============================================================================
/** Host material within ±1: quiet and loud speech, pauses, a full-scale sine, square wave and
        noise, clicks and a decay into silence, in stretches of equal length.
    */
juce::AudioBuffer<double> material (double sampleRate, int numSamples, int numChannels, std::uint32_t seed);

/** A block schedule: sizes that repeat until the whole material is covered. */
struct Schedule
{
    std::string name;
    std::vector<int> sizes;

    int largest() const;
};

/** Renders the material through the plug-in block by block, on the calling thread. */
juce::AudioBuffer<double> render (HostedPlugin& plugin, const juce::AudioBuffer<double>& input, const Schedule& schedule);

//==============================================================================
/** What no output sample may be: not finite, subnormal, or beyond ±1.5 (the limiter lets a
        little through and the output trim adds up to +3 dB). Inputs are all within ±1.
    */
struct OutputCheck
{
    template<typename SampleType>
    void inspect (const juce::AudioBuffer<SampleType>& output);

    void inspect (const juce::AudioBuffer<double>& output, Precision precision);

    bool passed() const { return problems == 0; }
    std::string report() const;

    std::int64_t samples = 0, problems = 0;
    double peak = 0.0;
    std::string firstProblem;
};

//==============================================================================
/** Random numbers for a fuzzing thread. */
class Random
{
public:
    explicit Random (std::uint32_t seed) : state (seed == 0 ? 1u : seed) {}

    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float unit() { return (float) (next() >> 8) / 16777215.0f; }
    int below (int limit) { return (int) (next() % (std::uint32_t) limit); }

private:
    std::uint32_t state;
};
}
