/*
    casmira-host: renders a WAV file through a VST2 plug-in offline and reports
    input and output levels. See usage() for options and exit codes.
*/

#include "OfflineRenderer.h"

#include <iostream>

using namespace casmira::host;

namespace
{
// Process exit statuses. main maps each HostError kind to one of these, and any other
// std::exception also ends with exitIncompatible.
enum ExitCode
{
    exitOk = 0,
    exitBadUsage = 1,
    exitFileError = 2,
    exitPluginLoad = 3,
    exitIncompatible = 4
};

// Printed only for --help. Usage errors print a hint that points here instead.
const char* usage()
{
    return "Usage: casmira-host <plugin.so> <in.wav> <out.wav> [options]\n"
           "       casmira-host <plugin.so> --list-params\n"
           "\n"
           "Renders <in.wav> through a VST2 plug-in and writes <out.wav> with the same\n"
           "sample rate and channel count, then prints the peak and RMS level (dBFS)\n"
           "of the input and the output, one line each. The output is as long as the\n"
           "input and is not shifted for the plug-in's latency (--verbose shows it).\n"
           "\n"
           "Options:\n"
           "  --block N            process in blocks of N samples (default 512)\n"
           "  --blocks A,B,...     cycle through these block sizes, e.g. 64,17,512\n"
           "  --double             process in double precision (fails if unsupported)\n"
           "  --param NAME=VALUE   set a parameter, by name (case-insensitive) or index,\n"
           "                       to a normalised value in 0..1; may be repeated\n"
           "  --float              write 32-bit float WAV (default 24-bit PCM)\n"
           "  --list-params        print the plug-in's details and parameters, then exit\n"
           "  --verbose            also print the plug-in's details before rendering\n"
           "  --help               show this text\n"
           "\n"
           "Exit codes: 0 ok, 1 bad usage, 2 audio file error, 3 plug-in not loadable,\n"
           "            4 plug-in incompatible (channels, precision, unknown parameter).\n";
}

// Everything parsed from the command line before any file or plug-in is touched.
struct CommandLine
{
    // Non-option arguments in order: the plug-in path, then the input and output files unless
    // --list-params is set.
    std::vector<juce::String> positional;
    // Render settings gathered from flags. run later sets the sample rate from the input file.
    RenderOptions options;
    WavFormat wavFormat = WavFormat::pcm24;
    bool listParams = false;
    bool verbose = false;
    bool help = false;
};

// Walks the arguments once, consuming a value after --param, --blocks and --block. Bad values
// throw HostError with badArgument, which main turns into exit code 1.
CommandLine parseCommandLine (int argc, char* argv[])
{
    CommandLine cl;
    bool blockSizeGiven = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (juce::CharPointer_UTF8 (argv[i]));

        // Moves i past the value it returns, so the loop never treats that value as an argument of
        // its own. A flag at the very end throws.
        const auto nextValue = [&] {
            if (i + 1 >= argc)
                throw HostError (HostError::Kind::badArgument, arg + " needs a value");

            return juce::String (juce::CharPointer_UTF8 (argv[++i]));
        };

        // Refuses a second --block or --blocks in any combination, so block sizes are set only
        // once.
        const auto setBlockSizes = [&] (std::vector<int> sizes) {
            if (blockSizeGiven)
                throw HostError (HostError::Kind::badArgument, "give --block or --blocks once");

            blockSizeGiven = true;
            cl.options.blockSizes = std::move (sizes);
        };

        if (arg == "--help" || arg == "-h")
            cl.help = true;
        else if (arg == "--double")
            cl.options.precision = Precision::doublePrecision;
        else if (arg == "--float")
            cl.wavFormat = WavFormat::float32;
        else if (arg == "--list-params")
            cl.listParams = true;
        else if (arg == "--verbose")
            cl.verbose = true;
        else if (arg == "--param")
            cl.options.parameters.push_back (parseParameterSetting (nextValue()));
        else if (arg == "--blocks")
            setBlockSizes (parseBlockSizes (nextValue()));
        else if (arg == "--block")
        {
            const auto sizes = parseBlockSizes (nextValue());

            if (sizes.size() != 1)
                throw HostError (HostError::Kind::badArgument, "--block takes one size; use --blocks for a list");

            setBlockSizes (sizes);
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            throw HostError (HostError::Kind::badArgument, "unknown option " + arg);
        }
        else
        {
            cl.positional.push_back (arg);
        }
    }

    return cl;
}

// Relative paths resolve against the working directory. getChildFile returns absolute paths
// unchanged.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Prints one summary line from the plug-in's description and processor state. With withParameters
// it adds one line per parameter: the index padded to four places, the quoted name, the normalised
// value to four decimals and its text form.
void printPluginDetails (juce::AudioPluginInstance& plugin, bool withParameters)
{
    const auto desc = plugin.getPluginDescription();
    std::cout << "plugin: " << desc.descriptiveName.quoted() << " by " << desc.manufacturerName.quoted()
              << ", version " << desc.version << ", id " << juce::String::toHexString (desc.uniqueId)
              << ", " << plugin.getTotalNumInputChannels() << " in / "
              << plugin.getTotalNumOutputChannels() << " out"
              << ", latency " << plugin.getLatencySamples() << " samples"
              << ", double precision " << (plugin.supportsDoublePrecisionProcessing() ? "yes" : "no")
              << ", " << plugin.getParameters().size() << " parameters\n";

    if (! withParameters)
        return;

    const auto& params = plugin.getParameters();

    for (int i = 0; i < params.size(); ++i)
        std::cout << "  " << juce::String (i).paddedLeft (' ', 4) << "  "
                  << params[i]->getName (1024).quoted() << " = "
                  << juce::String (params[i]->getValue(), 4)
                  << " (" << params[i]->getCurrentValueAsText() << ")\n";
}

// Checks the argument count, then either lists parameters or renders. Every failure leaves as a
// HostError for main to map to an exit code.
int run (int argc, char* argv[])
{
    const auto cl = parseCommandLine (argc, argv);

    if (cl.help)
    {
        std::cout << usage();
        return exitOk;
    }

    // Example: a plug-in and an input with no output give two positionals and fail, since a render
    // needs three.
    const auto expected = cl.listParams ? 1u : 3u;

    if (cl.positional.size() != expected)
        throw HostError (HostError::Kind::badArgument,
                         cl.listParams ? "--list-params takes only the plug-in path"
                                       : "expected <plugin.so> <in.wav> <out.wav>");

    // Created before any plug-in is loaded and declared before each instance, so it outlives every
    // instance made here.
    HostEnvironment environment;

    if (cl.listParams)
    {
        auto plugin = loadVst2Plugin (fileFromArgument (cl.positional[0]));
        printPluginDetails (*plugin, true);
        return exitOk;
    }

    // Fail before the (possibly long) render rather than after it.
    const auto outputFile = fileFromArgument (cl.positional[2]);

    // Only the folder is checked here. A file already at the path is replaced by writeWavFile.
    if (! outputFile.getParentDirectory().isDirectory())
        throw HostError (HostError::Kind::fileIo, "output folder does not exist: "
                                                      + outputFile.getParentDirectory().getFullPathName());

    const auto input = readAudioFile (fileFromArgument (cl.positional[1]));

    // The copy takes the file's sample rate, so the plug-in is loaded and prepared at the rate of
    // the audio it will process.
    auto options = cl.options;
    options.sampleRate = input.sampleRate;

    // Loaded with the first block size. renderThrough later prepares with the largest size in the
    // list.
    auto plugin = loadVst2Plugin (fileFromArgument (cl.positional[0]), options.sampleRate,
                                  options.blockSizes.front());
    // Channels are matched before rendering, so a plug-in that cannot take the file's channel
    // count fails with exit code 4 and nothing is written.
    configureChannels (*plugin, input.audio.getNumChannels());

    if (cl.verbose)
        printPluginDetails (*plugin, false);

    const auto output = renderThrough (*plugin, input.audio, options);
    // The instance is destroyed once rendering is done, before the file is written and the levels
    // are printed.
    plugin.reset();

    writeWavFile (outputFile, output, input.sampleRate, cl.wavFormat);

    // Both lines come from the buffers in memory, not from the written file, so they show the
    // output before 24-bit or float rounding.
    std::cout << formatLevels ("input", measureLevels (input.audio)) << "\n"
              << formatLevels ("output", measureLevels (output)) << std::endl;
    return exitOk;
}
}

// Only HostError carries a kind. Its message goes to stderr, with a help hint added for bad usage.
int main (int argc, char* argv[])
{
    try
    {
        return run (argc, argv);
    }
    catch (const HostError& e)
    {
        std::cerr << "casmira-host: " << e.what() << "\n";

        switch (e.getKind())
        {
            case HostError::Kind::badArgument:
                std::cerr << "Try 'casmira-host --help'.\n";
                return exitBadUsage;
            case HostError::Kind::fileIo: return exitFileError;
            case HostError::Kind::pluginLoad: return exitPluginLoad;
            case HostError::Kind::incompatible: return exitIncompatible;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "casmira-host: " << e.what() << "\n";
    }

    // Reached after a std::exception, or after a HostError whose kind the switch does not list.
    return exitIncompatible;
}
