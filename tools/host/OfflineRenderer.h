#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>
#include <type_traits>
#include <vector>

namespace casmira::host
{

//==============================================================================
/** A failure while loading, configuring or rendering; the kind selects the CLI's exit code. */
class HostError : public std::runtime_error
{
public:
    enum class Kind
    {
        badArgument, /**< malformed option or value */
        fileIo,      /**< audio file missing, unreadable or unwritable */
        pluginLoad,  /**< the binary is not a loadable VST2 plug-in */
        incompatible /**< the plug-in can't do what was asked (channels, precision, parameter) */
    };

    HostError (Kind kindToUse, const juce::String& message)
        : std::runtime_error (message.toStdString()), kind (kindToUse) {}

    /** Returns the category of this failure. */
    Kind getKind() const noexcept { return kind; }

private:
    Kind kind;
};

//==============================================================================
/** Sample format the plug-in processes in. */
enum class Precision
{
    single,
    doublePrecision
};

/** Peak and RMS level in dBFS (a full-scale sine reads 0 dB peak, -3.01 dB RMS).
    Digital silence gives -infinity.
*/
struct Levels
{
    double peakDb = 0.0;
    double rmsDb = 0.0;
};

/** Measures peak and RMS over all channels of a range of samples.
    A negative numSamples means "to the end of the buffer".
*/
Levels measureLevels (const juce::AudioBuffer<double>& buffer, int startSample = 0, int numSamples = -1);

/** Formats one line of the CLI's report, e.g. "input:  peak -35.02 dBFS  rms -48.31 dBFS". */
juce::String formatLevels (const juce::String& label, Levels levels);

//==============================================================================
/** One processBlock call's slice of the timeline. */
struct Block
{
    int start = 0;
    int length = 0;
};

/** Cuts numSamples into consecutive blocks whose sizes cycle through blockSizes.
    The last block is shortened to fit, so every sample lands in exactly one block.
    Throws HostError (badArgument) for an empty list or a size below 1.
*/
std::vector<Block> makeBlockSchedule (int numSamples, const std::vector<int>& blockSizes);

/** Copies the input, hands the copy to process block by block along the schedule, and returns
    the result. In single precision the copy is narrowed to float first and widened back after.
    process is called with a view of each block, as an AudioBuffer<float>& or AudioBuffer<double>&.
*/
template<typename ProcessBlock>
juce::AudioBuffer<double> processCopyInBlocks (const juce::AudioBuffer<double>& input, Precision precision,
                                               const std::vector<Block>& schedule, ProcessBlock&& process)
{
    const auto processAll = [&] (auto& buffer) {
        using Buffer = std::remove_reference_t<decltype (buffer)>;

        // A view into the whole buffer, so the plug-in sees exactly this block's samples.
        for (const auto& block : schedule)
        {
            Buffer view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), block.start, block.length);
            process (view);
        }
    };

    juce::AudioBuffer<double> output;

    if (precision == Precision::doublePrecision)
    {
        output.makeCopyOf (input);
        processAll (output);
    }
    else
    {
        juce::AudioBuffer<float> narrowed;
        narrowed.makeCopyOf (input);
        processAll (narrowed);
        output.makeCopyOf (narrowed);
    }

    return output;
}

/** Parses a comma-separated block size list such as "64,17,512". Throws HostError (badArgument). */
std::vector<int> parseBlockSizes (const juce::String& text);

//==============================================================================
/** A parameter to set before rendering: key is a parameter name (case-insensitive)
    or, failing that, a zero-based index; the value is normalised to [0, 1].
*/
struct ParameterSetting
{
    juce::String key;
    float normalisedValue = 0.0f;
};

/** Parses "name=value" (split at the last '='). Throws HostError (badArgument). */
ParameterSetting parseParameterSetting (const juce::String& text);

/** Finds a parameter by name, else by index; returns -1 if neither matches. */
int findParameterIndex (const juce::AudioProcessor& plugin, const juce::String& key);

/** Applies the settings in order. Throws HostError (incompatible) for an unknown parameter. */
void applyParameters (juce::AudioProcessor& plugin, const std::vector<ParameterSetting>& settings);

//==============================================================================
/** Everything that shapes a render besides the plug-in and the audio. */
struct RenderOptions
{
    double sampleRate = 48000.0;
    std::vector<int> blockSizes { 512 };
    Precision precision = Precision::single;
    std::vector<ParameterSetting> parameters;
};

/** Sets up JUCE's message manager for the offline host.

    Create one on the thread that will load and run plug-ins, and keep it alive
    for as long as any plug-in instance exists; that thread becomes JUCE's
    message thread, which is where VST2 instances must be created. No display
    connection is made, so it works headless.
*/
class HostEnvironment
{
public:
    HostEnvironment() = default;

private:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    JUCE_DECLARE_NON_COPYABLE (HostEnvironment)
};

/** Loads the first plug-in in a VST2 binary, on the message thread.
    Throws HostError (pluginLoad) with the reason if it can't.
*/
std::unique_ptr<juce::AudioPluginInstance> loadVst2Plugin (const juce::File& pluginFile,
                                                           double sampleRate = 48000.0,
                                                           int blockSize = 512);

/** Makes the plug-in's main buses numChannels wide in and out.
    Throws HostError (incompatible) naming both channel counts if the plug-in refuses.
*/
void configureChannels (juce::AudioPluginInstance& plugin, int numChannels);

/** Renders input through an already configured plug-in, block by block, and
    returns an output of the same size. Parameters in options are applied first.

    The plug-in must have as many input and output channels as the input buffer.
    Throws HostError (incompatible) for a channel mismatch or for double precision
    requested from a plug-in that only processes floats.
*/
juce::AudioBuffer<double> renderThrough (juce::AudioPluginInstance& plugin,
                                         const juce::AudioBuffer<double>& input,
                                         const RenderOptions& options);

/** Loads a VST2 binary, matches its channels to the input, applies parameters and renders. */
juce::AudioBuffer<double> renderWithVst2 (const juce::File& pluginFile,
                                          const juce::AudioBuffer<double>& input,
                                          const RenderOptions& options);

//==============================================================================
/** Decoded audio with its sample rate. */
struct AudioFileContents
{
    juce::AudioBuffer<double> audio;
    double sampleRate = 0.0;
};

/** Reads a WAV or AIFF file. Throws HostError (fileIo). */
AudioFileContents readAudioFile (const juce::File& file);

/** Sample format of a written WAV file. */
enum class WavFormat
{
    pcm24,
    float32
};

/** Writes (replacing) a WAV file. Throws HostError (fileIo). */
void writeWavFile (const juce::File& file, const juce::AudioBuffer<double>& audio,
                   double sampleRate, WavFormat format);

} // namespace casmira::host
