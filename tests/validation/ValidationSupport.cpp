/*
 * Loads the plug-in binary and points each instance's process callbacks at wrappers. These count
 * process calls and, through an AudioThreadAllocations scope, the heap allocations made inside
 * them, in process-wide counters that the checks read. HostedPlugin holds one instance configured
 * for a layout and precision, and render feeds it a copy of the input in the blocks of a Schedule.
 * material builds deterministic test audio from nine stretches of different signals, and
 * OutputCheck scans rendered audio for non-finite, subnormal or over-loud samples.
 */
#include "ValidationSupport.h"
#include "AudioThreadAllocations.h"
#include "TestSignals.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace Vst2
{
// Declaring AEffect and including the header inside namespace Vst2 puts the header's declarations
// in that namespace.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
}

namespace casmira::test
{
namespace
{
    //==============================================================================
    // The host calls the plug-in's audio through the function pointers of its AEffect record,
    // which lives in the plug-in: pointing them at these wrappers counts what happens inside.
    std::atomic<Vst2::AEffectProcessProc> pluginReplacing { nullptr };
    // There is one pair for the whole process, taken from the first wrapped instance of the loaded
    // binary and used by every wrapped call.
    std::atomic<Vst2::AEffectProcessDoubleProc> pluginDoubleReplacing { nullptr };
    std::atomic<std::size_t> allocationsInsidePlugin { 0 }, callsIntoPlugin { 0 };

    void watchedReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, Vst2::VstInt32 numSamples)
    {
        // The scope covers just the call into the plug-in, on the thread that makes it.
        AudioThreadAllocations allocations;
        pluginReplacing.load() (effect, inputs, outputs, numSamples);
        allocationsInsidePlugin.fetch_add (allocations.count());
        callsIntoPlugin.fetch_add (1);
    }

    void watchedDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, Vst2::VstInt32 numSamples)
    {
        AudioThreadAllocations allocations;
        pluginDoubleReplacing.load() (effect, inputs, outputs, numSamples);
        allocationsInsidePlugin.fetch_add (allocations.count());
        callsIntoPlugin.fetch_add (1);
    }

    /** The plug-in's own record, which the host keeps a pointer to. */
    Vst2::AEffect* recordOf (juce::AudioPluginInstance& plugin)
    {
        struct Visitor : public juce::ExtensionsVisitor
        {
            // getExtensions calls this only for a VST client; for anything else, effect stays
            // null.
            void visitVSTClient (const VSTClient& client) override
            {
                effect = reinterpret_cast<Vst2::AEffect*> (client.getAEffectPtr());
            }

            Vst2::AEffect* effect = nullptr;
        };

        Visitor visitor;
        plugin.getExtensions (visitor);
        return visitor.effect;
    }

    void watchProcessCalls (juce::AudioPluginInstance& plugin)
    {
        auto* effect = recordOf (plugin);

        if (effect == nullptr)
            throw std::runtime_error ("the hosted plug-in has no AEffect record");

        // Another instance of the same loaded binary already shares the wrapped callbacks, and
        // storing them again would make the wrappers call themselves.
        if (effect->processReplacing == watchedReplacing)
            return;

        // Every live instance shares the callbacks of the copy of the binary that is loaded now;
        // the binary unloads with its last instance and may load elsewhere the next time.
        pluginReplacing.store (effect->processReplacing);
        pluginDoubleReplacing.store (effect->processDoubleReplacing);

        // The host calls through these fields of the plug-in's record, so from now on every
        // process call passes through the wrappers.
        effect->processReplacing = watchedReplacing;
        effect->processDoubleReplacing = watchedDoubleReplacing;
    }

    void fill (juce::AudioBuffer<double>& buffer, int channel, int start, const std::vector<double>& samples)
    {
        // Writes stop at the buffer's end: with 48000 samples a stretch is 5334 long, and the last
        // one starts at 42672 and keeps only 5328.
        for (size_t i = 0; i < samples.size() && start + (int) i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, start + (int) i, samples[i]);
    }
}

std::string describe (double sampleRate, Channels channels, Precision precision)
{
    std::ostringstream text;
    text << sampleRate << " Hz, " << (channels == Channels::mono ? "mono" : "stereo") << ", "
         << (precision == Precision::doublePrecision ? "double" : "single") << " precision";
    return text.str();
}

//==============================================================================
HostedPlugin::HostedPlugin (Channels channels, Precision precisionToUse, double sampleRate, int announcedBlockSize)
    : precision (precisionToUse), numChannels ((int) channels)
{
    plugin = loadUnprepared();
    // Layout and precision are set before prepareToPlay, so that call sees both.
    casmira::host::configureChannels (*plugin, numChannels);
    plugin->setProcessingPrecision (precision == Precision::doublePrecision ? juce::AudioProcessor::doublePrecision
                                                                            : juce::AudioProcessor::singlePrecision);
    prepare (sampleRate, announcedBlockSize);
}

std::size_t HostedPlugin::stateRecordSizeAskedDirectly()
{
    auto* effect = recordOf (*plugin);
    void* record = nullptr;
    // A non-positive size or a null record pointer gives 0.
    const auto size = effect->dispatcher (effect, Vst2::effGetChunk, 0, 0, &record, 0.0f);
    return size > 0 && record != nullptr ? (std::size_t) size : 0;
}

HostedPlugin::~HostedPlugin()
{
    if (plugin != nullptr)
        plugin->releaseResources();
}

void HostedPlugin::prepare (double sampleRate, int announcedBlockSize)
{
    plugin->prepareToPlay (sampleRate, announcedBlockSize);
}

void HostedPlugin::release()
{
    plugin->releaseResources();
}

void HostedPlugin::process (juce::AudioBuffer<float>& block)
{
    // MIDI is cleared before each call, so nothing a previous block left in it is passed on.
    midi.clear();
    plugin->processBlock (block, midi);
}
void HostedPlugin::process (juce::AudioBuffer<double>& block)
{
    midi.clear();
    plugin->processBlock (block, midi);
}
void HostedPlugin::processBypassed (juce::AudioBuffer<float>& block)
{
    midi.clear();
    plugin->processBlockBypassed (block, midi);
}
void HostedPlugin::processBypassed (juce::AudioBuffer<double>& block)
{
    midi.clear();
    plugin->processBlockBypassed (block, midi);
}

std::unique_ptr<juce::AudioPluginInstance> loadUnprepared()
{
    // Every load, through HostedPlugin or not, gets its process calls wrapped before anything can
    // play it.
    auto plugin = casmira::host::loadVst2Plugin (juce::File (CASMIRA_PLUGIN_BINARY), 48000.0, 512);
    watchProcessCalls (*plugin);
    return plugin;
}

std::size_t allocationsInProcessCalls() { return allocationsInsidePlugin.load(); }
std::size_t processCallsSeen() { return callsIntoPlugin.load(); }

//==============================================================================
juce::AudioBuffer<double> material (double sampleRate, int numSamples, int numChannels, std::uint32_t seed)
{
    juce::AudioBuffer<double> buffer (numChannels, numSamples);
    buffer.clear();

    constexpr int stretches = 9;
    // Nine equal stretches, rounded up: 48000 samples give stretches of 5334, and fill cuts the
    // last one short.
    const auto length = numSamples / stretches + 1;
    // One generator serves all channels, so each channel's noise stretch continues the sequence
    // the previous channel left.
    juce::Random random ((juce::int64) seed);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Gives every channel its own speech-like material: seed 21 gives 147 for channel 0 and
        // 148 for channel 1.
        const auto channelSeed = seed * 7u + (std::uint32_t) channel;

        for (int stretch = 0; stretch < stretches; ++stretch)
        {
            const auto start = stretch * length;
            std::vector<double> samples ((size_t) length, 0.0);

            switch (stretch)
            {
                case 0: samples = speechLike (sampleRate, length, 0.02, channelSeed); break;
                case 1: break; // a pause
                case 2: samples = sine (sampleRate, length, 997.0 + 100.0 * channel, 1.0); break;
                case 3:
                    // A full-scale 220 Hz square wave, whose sign follows whether the cycle's
                    // phase, i times 220 over the rate, is in its first half.
                    for (int i = 0; i < length; ++i)
                        samples[(size_t) i] = std::fmod (i * 220.0 / sampleRate, 1.0) < 0.5 ? 1.0 : -1.0;
                    break;
                case 4:
                    for (auto& x : samples)
                        x = random.nextDouble() * 2.0 - 1.0;
                    break;
                case 5:
                    // Single clicks every sampleRate / 50 samples, 960 at 48 kHz, with the sign
                    // following (i / 7) % 2. The step is at least 1.
                    for (int i = 0; i < length; i += std::max (1, (int) (sampleRate / 50.0)))
                        samples[(size_t) i] = (i / 7) % 2 == 0 ? 1.0 : -1.0;
                    break;
                case 6: samples = speechLike (sampleRate, length, 0.9, channelSeed + 100); break;
                case 7:
                {
                    // A tail dying away into silence, then silence.
                    const auto tone = sine (sampleRate, length, 440.0, 0.8);
                    // The factor that falls to 1e-30 over 70% of the stretch: with a length of
                    // 5334, that is about 3734 samples.
                    const auto decayPerSample = std::exp (std::log (1.0e-30) / (0.7 * length));

                    for (int i = 0; i < length; ++i)
                        samples[(size_t) i] = i < (int) (0.7 * length) ? tone[(size_t) i] * std::pow (decayPerSample, i) : 0.0;
                    break;
                }
                default: samples = speechLike (sampleRate, length, 0.3, channelSeed + 200); break;
            }

            // Normal numbers only, in either precision: a subnormal input may come out subnormal.
            for (auto& x : samples)
                if (std::abs (x) < (double) std::numeric_limits<float>::min())
                    x = 0.0;

            fill (buffer, channel, start, samples);
        }
    }

    return buffer;
}

int Schedule::largest() const
{
    // sizes must not be empty.
    return *std::max_element (sizes.begin(), sizes.end());
}

juce::AudioBuffer<double> render (HostedPlugin& plugin, const juce::AudioBuffer<double>& input, const Schedule& schedule)
{
    // Copies the input and processes it in the blocks makeBlockSchedule cuts from schedule.sizes,
    // in the plug-in's precision.
    return casmira::host::processCopyInBlocks (input, plugin.precision,
                                               casmira::host::makeBlockSchedule (input.getNumSamples(), schedule.sizes),
                                               [&plugin] (auto& block) { plugin.process (block); });
}

//==============================================================================
template<typename SampleType>
void OutputCheck::inspect (const juce::AudioBuffer<SampleType>& output)
{
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* data = output.getReadPointer (channel);

        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto x = data[i];
            // samples counts every sample inspected across calls, for the report.
            ++samples;

            const char* problem = nullptr;

            // Only the first matching problem names a sample, and the subnormal test runs only on
            // finite values.
            if (! std::isfinite (x))
                problem = "not finite";
            else if (std::fpclassify (x) == FP_SUBNORMAL)
                problem = "subnormal";
            else if (std::abs ((double) x) > 1.5)
                problem = "beyond 1.5";

            // peak skips non-finite samples, so a NaN or an infinity does not replace the largest
            // finite level.
            if (std::isfinite (x))
                peak = std::max (peak, std::abs ((double) x));

            if (problem != nullptr)
            {
                // problems counts every bad sample, but only the first one's text is kept.
                if (problems++ == 0)
                {
                    std::ostringstream text;
                    text << problem << ": " << (double) x << " at channel " << channel << ", sample " << i;
                    firstProblem = text.str();
                }
            }
        }
    }
}

// The template is defined in this file, so the two sample types the tests use are instantiated
// explicitly.
template void OutputCheck::inspect (const juce::AudioBuffer<float>&);
template void OutputCheck::inspect (const juce::AudioBuffer<double>&);

void OutputCheck::inspect (const juce::AudioBuffer<double>& output, Precision precision)
{
    if (precision == Precision::doublePrecision)
    {
        inspect (output);
    }
    else
    {
        // Single-precision output is checked as a float, so a value that is normal as a double but
        // subnormal as a float still counts.
        juce::AudioBuffer<float> asDelivered;
        asDelivered.makeCopyOf (output);
        inspect (asDelivered);
    }
}

std::string OutputCheck::report() const
{
    std::ostringstream text;
    text << problems << " bad samples of " << samples << " (peak " << peak << ")";

    // The first problem's text appears only when there is one.
    if (problems > 0)
        text << "; first: " << firstProblem;

    return text.str();
}
}
