/*
 * Does the offline work behind the host command: level measurement and formatting, block
 * schedules, parameter settings, VST2 loading, channel matching, rendering and audio file input
 * and output. Every failure is raised as a HostError whose kind the caller maps to an exit code. A
 * render runs loadVst2Plugin, then configureChannels, then renderThrough. renderThrough checks
 * channels, precision and rate, builds the block schedule and applies parameters. It then prepares
 * the plug-in, processes each scheduled block and releases resources.
 */
#include "OfflineRenderer.h"

#include <cmath>
#include <limits>

namespace casmira::host
{

namespace
{
    // Zero or negative gain gives minus infinity instead of a log error. Example: 0.5 gives about
    // -6.02 dB.
    double toDecibels (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain)
                          : -std::numeric_limits<double>::infinity();
    }

    // Infinity prints as -inf, and every other value with two decimals.
    juce::String formatDecibels (double db)
    {
        return std::isinf (db) ? juce::String ("-inf") : juce::String (db, 2);
    }

    // Only the output count decides the plural, as in '2 input / 1 output channel'.
    juce::String describeChannels (int numIns, int numOuts)
    {
        return juce::String (numIns) + " input / " + juce::String (numOuts) + " output channel"
               + (numOuts == 1 ? "" : "s");
    }
}

//==============================================================================
Levels measureLevels (const juce::AudioBuffer<double>& buffer, int startSample, int numSamples)
{
    // A negative count means everything from startSample to the end of the buffer.
    if (numSamples < 0)
        numSamples = buffer.getNumSamples() - startSample;

    jassert (startSample >= 0 && startSample + numSamples <= buffer.getNumSamples());

    // Peak and sum are pooled over all channels, giving one figure per buffer. Example: a stereo
    // buffer with one channel at constant 1.0 and one silent gives a peak of 0 dB and an RMS of
    // sqrt(0.5) ≈ 0.707, about -3.01 dB.
    double peak = 0.0;
    double sumOfSquares = 0.0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            peak = std::max (peak, std::abs (data[i]));
            sumOfSquares += data[i] * data[i];
        }
    }

    const auto count = (double) numSamples * buffer.getNumChannels();
    // An empty range or a buffer with no channels gives an RMS of 0, and so -inf dB, instead of
    // dividing by zero.
    const auto rms = count > 0 ? std::sqrt (sumOfSquares / count) : 0.0;

    return { toDecibels (peak), toDecibels (rms) };
}

juce::String formatLevels (const juce::String& label, Levels levels)
{
    // The label and its colon are padded to eight characters, so the input and output lines line
    // up.
    return (label + ":").paddedRight (' ', 8)
           + "peak " + formatDecibels (levels.peakDb) + " dBFS  "
           + "rms " + formatDecibels (levels.rmsDb) + " dBFS";
}

//==============================================================================
std::vector<Block> makeBlockSchedule (int numSamples, const std::vector<int>& blockSizes)
{
    // Every size is checked before use, so a zero size can never stall the loop below.
    if (blockSizes.empty())
        throw HostError (HostError::Kind::badArgument, "no block size given");

    for (auto size : blockSizes)
        if (size < 1)
            throw HostError (HostError::Kind::badArgument, "block sizes must be at least 1, got " + juce::String (size));

    std::vector<Block> schedule;
    size_t next = 0;

    // Sizes are used in turn and wrap around, and the last block is cut to what is left. Example:
    // 1000 samples with 64,17,512 give 64, 17, 512, 64, 17 and a final 326. Zero samples give an
    // empty schedule.
    for (int start = 0; start < numSamples;)
    {
        const auto length = std::min (blockSizes[next], numSamples - start);
        schedule.push_back ({ start, length });
        start += length;
        next = (next + 1) % blockSizes.size();
    }

    return schedule;
}

std::vector<int> parseBlockSizes (const juce::String& text)
{
    std::vector<int> sizes;

    // Splits on commas only, with no quote characters.
    for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
    {
        const auto trimmed = token.trim();

        // Digits only and at most nine of them, so getIntValue stays within int, and the last test
        // rejects zero. Example: ' 64 ' passes after trimming, while '-5', '1.5' and '0' fail.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9
            || trimmed.getIntValue() < 1)
            throw HostError (HostError::Kind::badArgument,
                             "invalid block size '" + trimmed + "' in '" + text + "' (expected positive integers)");

        sizes.push_back (trimmed.getIntValue());
    }

    // Catches text that yields no tokens.
    if (sizes.empty())
        throw HostError (HostError::Kind::badArgument, "empty block size list");

    return sizes;
}

//==============================================================================
ParameterSetting parseParameterSetting (const juce::String& text)
{
    // The last '=' splits, so a name may itself contain '='. Example: 'a=b=0.5' gives the key
    // 'a=b' and the value 0.5.
    const auto split = text.lastIndexOfChar ('=');
    const auto key = text.substring (0, split).trim();
    const auto valueText = text.substring (split + 1).trim();

    // split < 0 means there is no '=' at all. An empty key or value is refused too.
    if (split < 0 || key.isEmpty() || valueText.isEmpty())
        throw HostError (HostError::Kind::badArgument, "parameter setting '" + text + "' is not NAME=VALUE");

    // getDoubleValue() accepts trailing junk, so insist on a plain number.
    if (! valueText.containsOnly ("0123456789.+-eE") || ! valueText.containsAnyOf ("0123456789"))
        throw HostError (HostError::Kind::badArgument, "parameter value '" + valueText + "' is not a number");

    // Exponent forms pass the character check, so '1e-1' is read as 0.1, while '0.5x' never gets
    // this far.
    const auto value = valueText.getDoubleValue();

    // The range is inclusive, and the value is then narrowed to float.
    if (value < 0.0 || value > 1.0)
        throw HostError (HostError::Kind::badArgument,
                         "parameter value " + valueText + " for '" + key + "' is outside the normalised range 0..1");

    return { key, (float) value };
}

// A name match comes first, case-insensitive after trimming, so a parameter named '3' wins over
// index 3. Otherwise a string of up to nine digits below the parameter count is taken as an index.
// -1 means neither matched.
int findParameterIndex (const juce::AudioProcessor& plugin, const juce::String& key)
{
    const auto& params = plugin.getParameters();
    const auto wanted = key.trim();

    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName (1024).trim().equalsIgnoreCase (wanted))
            return i;

    if (wanted.isNotEmpty() && wanted.containsOnly ("0123456789") && wanted.length() <= 9)
    {
        const auto index = wanted.getIntValue();

        if (index < params.size())
            return index;
    }

    return -1;
}

// Settings apply in command-line order, so a later setting of the same parameter overrides an
// earlier one. The first unknown key throws an incompatible error, after any earlier settings were
// already applied.
void applyParameters (juce::AudioProcessor& plugin, const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        const auto index = findParameterIndex (plugin, setting.key);

        if (index < 0)
            throw HostError (HostError::Kind::incompatible,
                             "plug-in '" + plugin.getName() + "' has no parameter named '" + setting.key
                                 + "' (and it is not an index below " + juce::String (plugin.getParameters().size()) + ")");

        plugin.getParameters()[index]->setValue (setting.normalisedValue);
    }
}

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> loadVst2Plugin (const juce::File& pluginFile,
                                                           double sampleRate, int blockSize)
{
    // VST2 instances are created synchronously only on the message thread; see HostEnvironment.
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // Checked first, so a missing path gives a clear message instead of an empty type list.
    if (! pluginFile.existsAsFile())
        throw HostError (HostError::Kind::pluginLoad, "plug-in file not found: " + pluginFile.getFullPathName());

    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Scans the file for plug-in types. Only the first one found is instantiated.
    format.findAllTypesForFile (types, pluginFile.getFullPathName());

    if (types.isEmpty())
        throw HostError (HostError::Kind::pluginLoad,
                         "not a loadable VST2 plug-in: " + pluginFile.getFullPathName());

    juce::String error;
    // The rate and block size are initial settings only; renderThrough prepares again with its own
    // values.
    auto instance = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError (HostError::Kind::pluginLoad,
                         "could not instantiate " + pluginFile.getFullPathName()
                             + (error.isNotEmpty() ? ": " + error : juce::String()));

    return instance;
}

// Returns at once when the input and output totals already equal numChannels. Otherwise it asks
// for the canonical set of that size on the first input and output bus and disables every other
// bus. It throws when the plug-in refuses or the totals still differ, reporting the counts it
// started with. Example: a mono file into a stereo plug-in asks for mono on bus 0.
void configureChannels (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto matches = [&] {
        return plugin.getTotalNumInputChannels() == numChannels
               && plugin.getTotalNumOutputChannels() == numChannels;
    };

    if (matches())
        return;

    const auto originalIns = plugin.getTotalNumInputChannels();
    const auto originalOuts = plugin.getTotalNumOutputChannels();

    auto layout = plugin.getBusesLayout();

    // Without a bus on both sides there is nothing to change, so it goes straight to the error.
    if (! layout.inputBuses.isEmpty() && ! layout.outputBuses.isEmpty())
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
        layout.inputBuses.getReference (0) = set;
        layout.outputBuses.getReference (0) = set;

        for (int i = 1; i < layout.inputBuses.size(); ++i)
            layout.inputBuses.getReference (i) = {};
        for (int i = 1; i < layout.outputBuses.size(); ++i)
            layout.outputBuses.getReference (i) = {};

        if (plugin.setBusesLayout (layout) && matches())
            return;
    }

    throw HostError (HostError::Kind::incompatible,
                     "plug-in '" + plugin.getName() + "' has " + describeChannels (originalIns, originalOuts)
                         + " and does not accept " + juce::String (numChannels) + "-channel audio");
}

// Rechecks channels and precision because it accepts any instance, not only one that
// configureChannels matched. The schedule is built and parameters applied before prepareToPlay, so
// bad block sizes or unknown parameters fail before the plug-in is prepared.
juce::AudioBuffer<double> renderThrough (juce::AudioPluginInstance& plugin,
                                         const juce::AudioBuffer<double>& input,
                                         const RenderOptions& options)
{
    const auto numChannels = input.getNumChannels();

    if (plugin.getTotalNumInputChannels() != numChannels || plugin.getTotalNumOutputChannels() != numChannels)
        throw HostError (HostError::Kind::incompatible,
                         "plug-in '" + plugin.getName() + "' has "
                             + describeChannels (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels())
                             + " but the audio has " + juce::String (numChannels));

    const auto useDouble = options.precision == Precision::doublePrecision;

    if (useDouble && ! plugin.supportsDoublePrecisionProcessing())
        throw HostError (HostError::Kind::incompatible,
                         "plug-in '" + plugin.getName() + "' does not support double precision processing");

    if (options.sampleRate <= 0.0)
        throw HostError (HostError::Kind::badArgument, "sample rate must be positive");

    const auto schedule = makeBlockSchedule (input.getNumSamples(), options.blockSizes);
    // No block is longer than the largest listed size, so that size is the maximum passed to
    // prepareToPlay.
    const auto maxBlockSize = *std::max_element (options.blockSizes.begin(), options.blockSizes.end());

    applyParameters (plugin, options.parameters);

    // Precision is set before prepareToPlay, so the plug-in is prepared for the precision it will
    // run in.
    plugin.setNonRealtime (true);
    plugin.setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision
                                             : juce::AudioProcessor::singlePrecision);
    plugin.prepareToPlay (options.sampleRate, maxBlockSize);

    juce::MidiBuffer midi;
    // The generic lambda serves whichever buffer type processCopyInBlocks passes for the chosen
    // precision.
    auto output = processCopyInBlocks (input, options.precision, schedule, [&] (auto& block) {
        // Cleared every block, since a plug-in may leave events in the buffer it is handed.
        midi.clear();
        plugin.processBlock (block, midi);
    });

    plugin.releaseResources();
    return output;
}

juce::AudioBuffer<double> renderWithVst2 (const juce::File& pluginFile,
                                          const juce::AudioBuffer<double>& input,
                                          const RenderOptions& options)
{
    // Used only for loading. With an empty list, renderThrough still throws 'no block size given'.
    const auto firstBlock = options.blockSizes.empty() ? 512 : options.blockSizes.front();
    auto plugin = loadVst2Plugin (pluginFile, options.sampleRate, firstBlock);
    configureChannels (*plugin, input.getNumChannels());
    return renderThrough (*plugin, input, options);
}

//==============================================================================
AudioFileContents readAudioFile (const juce::File& file)
{
    // Reads the whole file into a float buffer, then widens it to double, and takes the sample
    // rate from the file.
    if (! file.existsAsFile())
        throw HostError (HostError::Kind::fileIo, "audio file not found: " + file.getFullPathName());

    juce::AudioFormatManager formats;
    // The basic formats include WAV and AIFF, so both can be read.
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw HostError (HostError::Kind::fileIo, "cannot read audio file (not WAV/AIFF?): " + file.getFullPathName());

    // Buffers index samples with int, so longer files are refused, as are files that report no
    // channels.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels < 1)
        throw HostError (HostError::Kind::fileIo, "unsupported audio file size or channel count: " + file.getFullPathName());

    const auto numSamples = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> floats ((int) reader->numChannels, numSamples);

    if (! reader->read (&floats, 0, numSamples, 0, true, true))
        throw HostError (HostError::Kind::fileIo, "error while reading " + file.getFullPathName());

    AudioFileContents contents;
    contents.audio.makeCopyOf (floats);
    contents.sampleRate = reader->sampleRate;
    return contents;
}

void writeWavFile (const juce::File& file, const juce::AudioBuffer<double>& audio,
                   double sampleRate, WavFormat format)
{
    // FileOutputStream appends, so start from an empty file.
    if (file.exists() && ! file.deleteFile())
        throw HostError (HostError::Kind::fileIo, "cannot replace " + file.getFullPathName());

    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        throw HostError (HostError::Kind::fileIo, "cannot write " + file.getFullPathName()
                                                      + ": " + stream->getStatus().getErrorMessage());

    // Any format other than float32 writes 24-bit integer samples.
    const auto bits = format == WavFormat::float32 ? 32 : 24;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(),
                                                bits, {}, 0));

    if (writer == nullptr)
        throw HostError (HostError::Kind::fileIo, "cannot create a WAV writer for " + file.getFullPathName());

    // The writer took the stream when it was created, so the unique_ptr lets go to avoid a second
    // delete. Had creation failed, the stream would still be owned here and freed on the throw.
    stream.release(); // now owned by the writer

    // The WAV writer takes float buffers, so the double audio is narrowed first.
    juce::AudioBuffer<float> floats;
    floats.makeCopyOf (audio);

    // The file is finished when writer goes out of scope at the end of this function.
    if (! writer->writeFromAudioSampleBuffer (floats, 0, floats.getNumSamples()))
        throw HostError (HostError::Kind::fileIo, "error while writing " + file.getFullPathName());
}

} // namespace casmira::host
