/*
 * Checks the processor's observable behaviour: its published identity, buses and parameters, the
 * level's snapping, the measuring window length, bit-exact agreement with a directly driven
 * LevelerEngine across rates, layouts and block sizes, the enable and vocal switches, meter steps,
 * accepted layouts, the float route against the narrowed double route, and non-finite input.
 * GatedChannel holds the audio thread mid-block on a protected page through a SIGSEGV handler, so
 * a level change from another thread lands at a known sample.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <iterator>
#include <limits>
#include <numeric>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace casmira::test
{

namespace
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // ASSERT inside a void helper ends only the helper, at the first differing sample, and reports
    // its index; == on doubles means a NaN never matches and +0 matches -0.
    void expectBitIdentical (const std::vector<double>& actual, const std::vector<double>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << "first difference at sample " << i;
    }

    juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }

    /** A channel whose samples from one page boundary on may not be read until the gate opens:
        the audio thread stops at that sample, inside its block, for as long as another thread
        needs, so what that thread does meanwhile lands at a known sample whatever the scheduling.
    */
    class GatedChannel
    {
    public:
        // Rounds storage up to whole pages of an anonymous private mapping: 96000 doubles with
        // 4096-byte pages (512 doubles each) take 188 pages, 770048 bytes.
        GatedChannel (const std::vector<double>& samples, size_t gateNear)
        {
            const auto pageSize = (size_t) sysconf (_SC_PAGESIZE);
            const auto samplesPerPage = pageSize / sizeof (double);
            bytes = (samples.size() + samplesPerPage - 1) / samplesPerPage * pageSize;
            mapping = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

            if (mapping == MAP_FAILED)
            {
                ADD_FAILURE() << "no memory for the channel";
                mapping = nullptr;
                return;
            }

            data = static_cast<double*> (mapping);
            std::copy (samples.begin(), samples.end(), data);
            // Protection works on whole pages, so the gate is rounded down to a page start:
            // gateNear 48000 with 512 doubles per page gives 93 * 512 = 47616.
            gate = gateNear / samplesPerPage * samplesPerPage;

            // The flags and range are static, one set for every instance, so they are reset here
            // for this channel.
            reached = false;
            opened = false;
            gatedBegin = reinterpret_cast<char*> (data + gate);
            gatedEnd = static_cast<char*> (mapping) + bytes;

            struct sigaction action
            {};
            action.sa_sigaction = onFault;
            action.sa_flags = SA_SIGINFO;
            sigemptyset (&action.sa_mask);
            // The handler goes in before the pages are protected, and the handler already
            // installed is kept for restoring.
            sigaction (SIGSEGV, &action, &previous);
            // From here any access at or after the gate faults until open() is called.
            mprotect (gatedBegin, (size_t) (gatedEnd - gatedBegin), PROT_NONE);
        }

        ~GatedChannel()
        {
            // Opens first, so a thread still held in the handler can finish before the handler is
            // removed and the mapping freed.
            open();
            sigaction (SIGSEGV, &previous, nullptr);

            if (mapping != nullptr)
                munmap (mapping, bytes);
        }

        /** Polls until the audio thread waits at the gate; false if it has not come by the deadline. */
        bool awaitArrival (std::chrono::seconds deadline) const
        {
            // Uses steady_clock, so changes to the wall clock cannot shorten or stretch the wait.
            const auto giveUp = std::chrono::steady_clock::now() + deadline;

            while (! reached.load())
            {
                if (std::chrono::steady_clock::now() > giveUp)
                    return false;

                std::this_thread::yield();
            }

            return true;
        }

        void open()
        {
            // Access is restored before opened is set, so the spinning handler returns into an
            // access that now succeeds; with no mapping there is nothing to unprotect, but opened
            // is still set.
            if (mapping != nullptr)
                mprotect (gatedBegin, (size_t) (gatedEnd - gatedBegin), PROT_READ | PROT_WRITE);

            opened = true;
        }

        // The test builds its audio buffer directly on data; gate is the index of the first
        // protected sample.
        double* data = nullptr;
        size_t gate = 0;

    private:
        // Runs on the audio thread at its first touch of the gated samples; returning retries
        // the access, which succeeds once the gate is open. Any other fault is left to the
        // handler that was there before.
        static void onFault (int, siginfo_t* info, void*)
        {
            const auto* address = static_cast<const char*> (info->si_addr);

            // A fault outside the gated range restores the previous handler and returns, so the
            // retried access faults again under that handler.
            if (address < gatedBegin || address >= gatedEnd)
            {
                sigaction (SIGSEGV, &previous, nullptr);
                return;
            }

            // Set before spinning, so awaitArrival learns the audio thread is held.
            reached = true;

            while (! opened.load())
            {
            }
        }

        // Static because a signal handler receives no pointer to the instance.
        static inline std::atomic<bool> reached { false }, opened { false };
        static inline char* gatedBegin = nullptr;
        static inline char* gatedEnd = nullptr;
        static inline struct sigaction previous
        {};

        void* mapping = nullptr;
        size_t bytes = 0;
    };
}

//==============================================================================
TEST (Processor, PublishesItsIdentityBusesAndParameters)
{
    // Default-constructed and never prepared: every value checked below must already hold in that
    // state.
    CasmiraAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Casmira");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (7), "");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.meterLevelLeft.load(), 0.0);
    EXPECT_EQ (processor.meterLevelRight.load(), 0.0);

    struct Expected
    {
        const char* id;
        const char* name;
        float defaultValue;
        bool isSwitch;
    };
    // The parameter order the host sees: enable, level, vocal mode.
    const Expected expected[] = { { "dbEnable", "Enable", 1.0f, true },
                                  { "dbMain", "Level", 0.5f, false },
                                  { "dbVocal", "Vocal Mode", 0.0f, true } };

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        // A null cast stops the test, since the checks below need the parameter ID.
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, expected[i].id);
        // getName(100) allows up to 100 characters, so no name is shortened.
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getDefaultValue(), expected[i].defaultValue);
        EXPECT_EQ (parameter->getValue(), expected[i].defaultValue);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->isBoolean(), expected[i].isSwitch);
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    // The typed members point at the same objects the host's list holds.
    EXPECT_EQ (parameters[0], processor.enableParameter);
    EXPECT_EQ (parameters[1], processor.levelParameter);
    EXPECT_EQ (parameters[2], processor.vocalModeParameter);
}

TEST (Processor, LevelSnapsToAThousandthButReadsWithTwoDecimals)
{
    CasmiraAudioProcessor processor;
    auto& level = *processor.levelParameter;
    // The level seen through the base parameter interface, as a host reads it.
    auto& asHostSeesIt = static_cast<juce::AudioProcessorParameter&> (level);

    EXPECT_EQ (asHostSeesIt.getText (asHostSeesIt.getValue(), 100), "0.50");
    // The thousandth grid is not exposed as steps; the host sees the default step count.
    EXPECT_EQ (asHostSeesIt.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());

    level.setValueNotifyingHost (0.4567f);
    // 0.4567 snaps to the nearest thousandth, 0.457, and the text then shows two decimals, 0.46.
    EXPECT_NEAR (level.get(), 0.457f, 1.0e-6f);
    EXPECT_EQ (asHostSeesIt.getValue(), level.get()) << "the host's normalised value is the level itself";
    EXPECT_EQ (level.getCurrentValueAsText(), "0.46");

    level.setValueNotifyingHost (0.0005f);
    EXPECT_NEAR (level.get(), 0.001f, 1.0e-7f) << "half-way goes up";

    // Values outside 0..1 clamp to the ends.
    level.setValueNotifyingHost (1.7f);
    EXPECT_EQ (level.get(), 1.0f);
    level.setValueNotifyingHost (-0.2f);
    EXPECT_EQ (level.get(), 0.0f);

    // Text from the host snaps to the same grid.
    EXPECT_NEAR (asHostSeesIt.getValueForText ("0.4567"), 0.457f, 1.0e-6f);

    std::set<float> distinct;
    // 4001 evenly spaced inputs, four per thousandth, collapse to the 1001 grid values 0, 0.001,
    // ... 1.
    for (int k = 0; k <= 4000; ++k)
    {
        level.setValueNotifyingHost ((float) k / 4000.0f);
        distinct.insert (level.get());
    }
    EXPECT_EQ (distinct.size(), 1001u);
}

//==============================================================================
TEST (Processor, MeasuringWindowIsAHundredthOfTheSampleRate)
{
    // The rate divided by 100 and truncated, never below one sample: 44199.99 Hz gives 441, 99 Hz
    // gives 1 rather than 0, and zero, negative and non-finite rates all give 1.
    const std::pair<double, int> cases[] = {
        { 8000.0, 80 }, { 22050.0, 220 }, { 44100.0, 441 }, { 48000.0, 480 }, { 88200.0, 882 }, { 96000.0, 960 }, { 192000.0, 1920 }, { 44199.99, 441 }, { 100.0, 1 }, { 99.0, 1 }, { 1.0, 1 }, { 0.0, 1 }, { -48000.0, 1 }, { notANumber, 1 }, { inf, 1 }
    };

    for (auto [rate, expected] : cases)
        EXPECT_EQ (measuringWindowLength (rate), expected) << "at " << rate << " Hz";
}

//==============================================================================
struct RouteCase
{
    double sampleRate;
    bool mono, vocal;
    float level;
    // The fixed output gain the reference applies for this level: 0.2512, 0.5957 and 1.4125, that
    // is -12, -4.5 and +3 dB, for levels 0, 0.5 and 1.
    double expectedGain;
    int blockSize;
};

// The side chain's Q is 0.7071068 in single precision, widened: not 1/sqrt(2).
static_assert (casmira::SideChainSettings::q == 0.7071068286895752);

class ProcessorMatchesLeveller : public ::testing::TestWithParam<RouteCase>
{};

TEST_P (ProcessorMatchesLeveller, SampleForSample)
{
    const auto c = GetParam();
    // One second of speech at the case's rate, peaking at 0.03.
    auto signal = StereoSignal::speech (c.sampleRate, (int) c.sampleRate, 0.03);

    PreparedProcessor processor (c.sampleRate, c.blockSize, c.mono);
    processor->levelParameter->setValueNotifyingHost (c.level);
    processor->vocalModeParameter->setValueNotifyingHost (c.vocal ? 1.0f : 0.0f);

    // The reference works on copies of the same input, and the processor then runs in place on the
    // originals.
    auto expectedLeft = signal.left, expectedRight = signal.right;
    ReferenceLeveller reference (c.sampleRate);
    // In mono only the left vector is passed, as the single channel of the processor's mono
    // layout.
    reference.run (expectedLeft, c.mono ? nullptr : &expectedRight, c.expectedGain, c.vocal);

    if (c.mono)
        processor.run<double> ({ &signal.left }, c.blockSize);
    else
        processor.run<double> ({ &signal.left, &signal.right }, c.blockSize);

    expectBitIdentical (signal.left, expectedLeft);

    if (! c.mono)
        expectBitIdentical (signal.right, expectedRight);
}

// Covers 22.05 to 96 kHz, stereo and mono, both modes, levels 0, 0.5 and 1, and block sizes from 1
// to 4096, each prepared at the block size it is fed.
INSTANTIATE_TEST_SUITE_P (Processor, ProcessorMatchesLeveller, ::testing::Values (RouteCase { 48000.0, false, false, 0.5f, 0.5956621435290104, 512 }, RouteCase { 44100.0, false, false, 0.0f, 0.251188643150958, 64 }, RouteCase { 44100.0, false, true, 1.0f, 1.4125375446227544, 1 }, RouteCase { 96000.0, false, true, 0.5f, 0.5956621435290104, 4096 }, RouteCase { 48000.0, true, false, 0.5f, 0.5956621435290104, 17 }, RouteCase { 22050.0, true, true, 1.0f, 1.4125375446227544, 512 }),
                          [] (const ::testing::TestParamInfo<RouteCase>& param) {
                              const auto& c = param.param;
                              // Yields names such as 48000StereoNormalLevel50Block512, level 0.5
                              // becoming 50.
                              return std::to_string ((int) c.sampleRate) + (c.mono ? "Mono" : "Stereo") + (c.vocal ? "Vocal" : "Normal")
                                     + "Level" + std::to_string ((int) (c.level * 100.0f)) + "Block" + std::to_string (c.blockSize);
                          });

//==============================================================================
TEST (Processor, SwitchedOffPassesAudioUntouchedAndFreezesTheLeveller)
{
    const double fs = 48000.0;
    // A warm-up part, a loud part played while switched off, and a quiet part afterwards.
    auto first = StereoSignal::speech (fs, 24000, 0.05);
    auto offPart = StereoSignal::speech (fs, 12000, 0.5);
    auto last = StereoSignal::speech (fs, 24000, 0.02);

    PreparedProcessor processor (fs, 512);
    processor.run<double> ({ &first.left, &first.right }, 512);
    // Before switching off, the meter shows the leveller has been running.
    ASSERT_GT (processor->meterLevelLeft.load(), 0.0);

    processor->enableParameter->setValueNotifyingHost (0.0f);
    const auto untouchedLeft = offPart.left, untouchedRight = offPart.right;

    // Both routes run while switched off; the float route's expectation is the input narrowed to
    // float, since narrowing is the only thing done to it.
    for (bool doublePrecision : { true, false })
    {
        auto left = offPart.left, right = offPart.right;
        auto expectedLeft = untouchedLeft, expectedRight = untouchedRight;

        if (doublePrecision)
        {
            processor.run<double> ({ &left, &right }, 512);
        }
        else
        {
            processor.run<float> ({ &left, &right }, 512);
            for (auto* v : { &expectedLeft, &expectedRight })
                for (auto& x : *v)
                    x = (double) (float) x;
        }

        expectBitIdentical (left, expectedLeft);
        expectBitIdentical (right, expectedRight);
        // Switched off, the meters read 0, below the bottom step of 1 that an empty block gives.
        EXPECT_EQ (processor->meterLevelLeft.load(), 0.0);
        EXPECT_EQ (processor->meterLevelRight.load(), 0.0);
    }

    // Switching on again continues from where the leveller stopped, as if the off part never was.
    processor->enableParameter->setValueNotifyingHost (1.0f);
    processor.run<double> ({ &last.left, &last.right }, 512);

    // The reference runs the first and last parts back to back, never seeing the off part;
    // matching it shows the leveller was frozen while off, not fed the loud part.
    auto expected = StereoSignal::speech (fs, 24000, 0.05);
    auto expectedLast = StereoSignal::speech (fs, 24000, 0.02);
    ReferenceLeveller reference (fs);
    // The gain at the default level of 0.5.
    const double gain = 0.5956621435290104;
    reference.run (expected.left, &expected.right, gain, false);
    reference.run (expectedLast.left, &expectedLast.right, gain, false);

    expectBitIdentical (last.left, expectedLast.left);
    expectBitIdentical (last.right, expectedLast.right);
}

TEST (Processor, SwitchesCountAsOnFromHalfUp)
{
    const double fs = 44100.0;
    // 0.5 and above counts as on; 0.49 counts as off.
    const std::pair<float, bool> cases[] = { { 0.5f, true }, { 0.49f, false }, { 1.0f, true }, { 0.0f, false }, { 0.75f, true } };

    for (auto [value, on] : cases)
    {
        // The enable switch: off passes audio untouched.
        {
            auto signal = StereoSignal::speech (fs, 4410, 0.05);
            const auto input = signal.left;
            PreparedProcessor processor (fs, 512);
            processor->enableParameter->setValueNotifyingHost (value);
            processor.run<double> ({ &signal.left, &signal.right }, 512);
            // Off leaves the left channel bit for bit as it was; on changes it.
            EXPECT_EQ (signal.left != input, on) << "enable " << value;
        }

        // The vocal switch: picks the leveller's vocal mode.
        {
            auto signal = StereoSignal::speech (fs, 8820, 0.05);
            auto expected = signal;
            ReferenceLeveller reference (fs);
            // on selects the reference's vocal mode; the processor's left output must match it
            // exactly.
            reference.run (expected.left, &expected.right, 0.5956621435290104, on);

            PreparedProcessor processor (fs, 512);
            processor->vocalModeParameter->setValueNotifyingHost (value);
            processor.run<double> ({ &signal.left, &signal.right }, 512);
            expectBitIdentical (signal.left, expected.left);
        }
    }
}

TEST (Processor, MonoCopiesTheLeftMeterToTheRight)
{
    const double fs = 48000.0;
    PreparedProcessor processor (fs, 256, true);
    // The mono layout leaves a single input channel.
    ASSERT_EQ (processor->getTotalNumInputChannels(), 1);

    auto signal = speechLike (fs, 48000, 0.4, 5);

    for (int start = 0; start < 48000; start += 256)
    {
        // One 256-sample block per run, so the meters can be read after each.
        std::vector<double> block (signal.begin() + start, signal.begin() + start + 256);
        processor.run<double> ({ &block }, 256);
        // Step 1 is the bottom lamp, which silence also gives, so the meter never reads below it
        // while processing.
        EXPECT_GE (processor->meterLevelLeft.load(), 1.0);
        ASSERT_EQ (processor->meterLevelRight.load(), processor->meterLevelLeft.load());
    }
}

TEST (Processor, MetersDescribeTheOutputPeakOfEachChannel)
{
    const double fs = 48000.0;
    // Ten blocks of 4800 samples; the meter reflects the last.
    PreparedProcessor processor (fs, 4800);
    processor->levelParameter->setValueNotifyingHost (1.0f);

    // A loud left channel settles near full scale (+3 dB trim on top), the silent right stays at the bottom.
    auto left = sine (fs, 48000, 440.0, 0.5);
    std::vector<double> right (48000, 0.0);
    processor.run<double> ({ &left, &right }, 4800);

    // Peak of the last 4800 samples, the block the meter describes after the run.
    const auto lastBlockPeak = std::accumulate (left.end() - 4800, left.end(), 0.0,
                                                [] (double m, double x) { return std::max (m, std::abs (x)); });
    // The lamp whose lower edge is the highest one at or below the peak, counted from the bottom.
    const double lampEdgesDb[] = { -48.0, -36.0, -24.0, -18.0, -12.0, -9.0, -6.0, -3.0, 0.0, 2.9 };
    const auto peakDb = 20.0 * std::log10 (lastBlockPeak);
    // One plus the number of edges at or below the peak: a peak of +1 dB lies above nine edges,
    // -48 through 0, and gives step 10.
    const auto expectedStep = 1.0 + (double) std::count_if (std::begin (lampEdgesDb), std::end (lampEdgesDb), [peakDb] (double edge) { return edge <= peakDb; });

    EXPECT_GT (peakDb, 0.0) << "the limited output with the +3 dB trim stands above full scale";
    EXPECT_EQ (processor->meterLevelLeft.load(), expectedStep) << "peak " << peakDb << " dB";
    EXPECT_EQ (processor->meterLevelLeft.load(), processor->meterIndexForLevel (lastBlockPeak));
    // The silent right channel shows the bottom lamp.
    EXPECT_EQ (processor->meterLevelRight.load(), 1.0);
}

TEST (Processor, AnEmptyBlockSetsMetersToTheBottomLampAndLeavesTheLevellerAlone)
{
    const double fs = 48000.0;
    auto signal = StereoSignal::speech (fs, 9600, 0.05);
    auto expected = signal;

    PreparedProcessor processor (fs, 512);
    PreparedProcessor untouched (fs, 512);

    // Zero-length blocks of both precisions.
    juce::AudioBuffer<double> empty (2, 0);
    juce::AudioBuffer<float> emptyFloat (2, 0);
    processor->processBlock (empty, processor.midi);
    // An empty block sets both meters to step 1.
    EXPECT_EQ (processor->meterLevelLeft.load(), 1.0);
    EXPECT_EQ (processor->meterLevelRight.load(), 1.0);
    processor->processBlock (emptyFloat, processor.midi);
    EXPECT_EQ (processor->meterLevelLeft.load(), 1.0);

    // The processor that received the empty blocks must match one that never did, bit for bit.
    processor.run<double> ({ &signal.left, &signal.right }, 512);
    untouched.run<double> ({ &expected.left, &expected.right }, 512);
    expectBitIdentical (signal.left, expected.left);
}

TEST (Processor, EveryPrepareStartsTheLevellerFromSilence)
{
    const double fs = 44100.0;
    auto warmUp = StereoSignal::speech (fs, 44100, 0.1);
    auto signal = StereoSignal::speech (fs, 8820, 0.05);
    auto expected = signal;

    PreparedProcessor processor (fs, 512);
    processor.run<double> ({ &warmUp.left, &warmUp.right }, 512);
    // Prepared twice after warm-up; matching a freshly prepared processor shows that prepare
    // discards all leveller history.
    processor->prepareToPlay (fs, 512);
    processor->prepareToPlay (fs, 512);
    processor.run<double> ({ &signal.left, &signal.right }, 512);

    PreparedProcessor fresh (fs, 512);
    fresh.run<double> ({ &expected.left, &expected.right }, 512);
    expectBitIdentical (signal.left, expected.left);
    expectBitIdentical (signal.right, expected.right);

    // A host reset request and releaseResources leave the leveller running on.
    auto continued = StereoSignal::speech (fs, 4410, 0.05);
    auto continuedExpected = continued;
    // Neither reset() nor releaseResources() clears state: both processors have run the same 8820
    // samples since preparing, so their continued output must agree.
    processor->reset();
    processor->releaseResources();
    processor.run<double> ({ &continued.left, &continued.right }, 512);
    fresh.run<double> ({ &continuedExpected.left, &continuedExpected.right }, 512);
    expectBitIdentical (continued.left, continuedExpected.left);
}

TEST (Processor, ALevelChangeTakesEffectAtTheNextSample)
{
    // The limiter's output does not depend on the trim, so every output sample must be the
    // limited sample times exactly one of the two gains, switching once: where the audio thread
    // was held while another thread moved the level.
    const double fs = 48000.0;
    // Two seconds at 48 kHz, processed as a single 96000-sample block.
    const int length = 48000 * 2;
    const auto input = StereoSignal::speech (fs, length, 0.05);

    auto atLow = input, atHigh = input;
    // Full-length references at level 0 and level 1; the output must follow the first and then the
    // second.
    ReferenceLeveller (fs).run (atLow.left, &atLow.right, 0.251188643150958, false);
    ReferenceLeveller (fs).run (atHigh.left, &atHigh.right, 1.4125375446227544, false);

    // Prepared for the whole length, so the block goes through in one call and the gate is reached
    // inside it.
    PreparedProcessor processor (fs, length);
    processor->levelParameter->setValueNotifyingHost (0.0f);

    auto right = input.right;
    // Gate near the middle, rounded down to a page boundary by GatedChannel.
    GatedChannel left (input.left, (size_t) length / 2);
    ASSERT_NE (left.data, nullptr);

    // The buffer refers to the gated mapping itself, so processBlock reads and writes the
    // protected pages.
    double* channels[] = { left.data, right.data() };
    juce::AudioBuffer<double> block (channels, 2, length);

    bool arrived = false;
    // Waits for the fault, moves the level while the audio thread is held, then opens; after a
    // timeout it opens anyway so processBlock can finish.
    std::thread automation ([&] {
        arrived = left.awaitArrival (std::chrono::seconds (60));

        if (arrived)
            processor->levelParameter->setValueNotifyingHost (1.0f);

        left.open();
    });

    // Runs on this thread and stalls inside the SIGSEGV handler at the gate until the automation
    // thread opens it.
    processor->processBlock (block, processor.midi);
    automation.join();
    ASSERT_TRUE (arrived) << "the block never reached sample " << left.gate;

    int switchedAt = -1;
    for (int i = 0; i < length; ++i)
    {
        const auto y = block.getSample (0, i);

        // The first sample that differs from the low-level output marks the switch; every sample
        // from there on must equal the high-level output.
        if (switchedAt < 0 && y != atLow.left[(size_t) i])
            switchedAt = i;

        if (switchedAt >= 0)
        {
            ASSERT_EQ (y, atHigh.left[(size_t) i]) << "sample " << i << ", switched at " << switchedAt;
        }
    }

    // Held at the gated sample, the level for that one may already have been read.
    EXPECT_GE (switchedAt, (int) left.gate) << "held at sample " << left.gate << "; -1: never switched";
    EXPECT_LE (switchedAt, (int) left.gate + 1) << "held at sample " << left.gate;
}

//==============================================================================
TEST (Processor, MeterStepsFollowTheLampThresholds)
{
    // An unprepared processor is enough for meterIndexForLevel.
    CasmiraAudioProcessor processor;

    // Peak magnitude to steps 1 to 11; NaN, both infinities and the smallest subnormal all give
    // step 1.
    const std::pair<double, double> cases[] = {
        { 0.0, 1 }, { 0.001, 1 }, { 0.004, 2 }, { 0.02, 3 }, { 0.1, 4 }, { 0.2, 5 }, { 0.3, 6 }, { 0.45, 7 }, { 0.6, 8 }, { 0.9, 9 }, { 1.0, 10 }, { 1.39, 10 }, { 1.4, 11 }, { 100.0, 11 }, { notANumber, 1 }, { inf, 1 }, { -inf, 1 }, { std::numeric_limits<double>::denorm_min(), 1 }
    };

    for (auto [peak, step] : cases)
        EXPECT_EQ (processor.meterIndexForLevel (peak), step) << "peak " << peak;

    // Just either side of each threshold magnitude.
    const std::pair<double, double> edges[] = {
        { 0.003981071705534973, 2 }, { 0.015848931924611134, 3 }, { 0.06309573444801933, 4 }, { 0.12589254117941673, 5 }, { 0.251188643150958, 6 }, { 0.35481338923357547, 7 }, { 0.5011872336272722, 8 }, { 0.7079457843841379, 9 }, { 1.0, 10 }, { 1.3963683610559376, 11 }
    };

    // Each magnitude is a lamp edge, -48 to +2.9 dB, as a linear amplitude; one part in 1e12 above
    // gives the upper step and just below gives the step under it, and { 1.0, 10 } above shows the
    // edge itself belongs to the upper step.
    for (auto [magnitude, upper] : edges)
    {
        EXPECT_EQ (processor.meterIndexForLevel (magnitude * (1.0 + 1.0e-12)), upper) << magnitude;
        EXPECT_EQ (processor.meterIndexForLevel (magnitude * (1.0 - 1.0e-12)), upper - 1) << magnitude;
    }
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereo)
{
    CasmiraAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only a mono-to-mono or stereo-to-stereo layout is accepted; a disabled side, mismatched
    // sides, surround or two discrete channels are refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false }
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

//==============================================================================
TEST (Processor, SinglePrecisionIsTheDoubleRouteNarrowed)
{
    const double fs = 48000.0;

    // Prepared for 512 but fed 4096-sample blocks too: the over-long blocks go through in pieces.
    for (int blockSize : { 512, 333, 4096 })
    {
        // The input is narrowed to float first, so both routes see the same samples.
        auto doubleRoute = StereoSignal::speech (fs, 48000, 0.05);
        for (auto* channel : { &doubleRoute.left, &doubleRoute.right })
            for (auto& x : *channel)
                x = (double) (float) x;
        auto floatRoute = doubleRoute;

        // Both are prepared for 512, so the 4096 case passes blocks eight times the prepared size.
        PreparedProcessor doubles (fs, 512), floats (fs, 512);
        doubles.run<double> ({ &doubleRoute.left, &doubleRoute.right }, blockSize);
        floats.run<float> ({ &floatRoute.left, &floatRoute.right }, blockSize);

        // The double route's output is narrowed afterwards; the float route must equal exactly
        // that, sample for sample.
        for (auto* channel : { &doubleRoute.left, &doubleRoute.right })
            for (auto& x : *channel)
                x = (double) (float) x;

        expectBitIdentical (floatRoute.left, doubleRoute.left);
        expectBitIdentical (floatRoute.right, doubleRoute.right);
        // The meters must agree between the routes as well.
        EXPECT_EQ (floats->meterLevelLeft.load(), doubles->meterLevelLeft.load()) << blockSize;
        EXPECT_EQ (floats->meterLevelRight.load(), doubles->meterLevelRight.load()) << blockSize;
    }
}

TEST (Processor, AnOverlongSinglePrecisionBlockMetersItsWholeLength)
{
    const double fs = 48000.0;
    PreparedProcessor processor (fs, 64);

    // Prepared for 64 samples, fed 1000: the loud sample sits in the last piece, the right
    // channel's only sound in the first.
    std::vector<double> left (1000, 0.0), right (1000, 0.0);
    // With 64-sample pieces, samples 960 to 999 form the last, shorter piece, which holds this
    // one.
    left[990] = 1.0;
    right[5] = 0.01;
    processor.run<float> ({ &left, &right }, 1000);

    EXPECT_EQ (processor->meterLevelLeft.load(), processor->meterIndexForLevel (std::abs (left[990])));
    // 1.0 at the 0.5957 trim lies between the -6 and -3 dB edges (0.501 and 0.708): seven edges
    // lie below it, giving step 8.
    EXPECT_EQ (processor->meterLevelLeft.load(), 8.0) << "1.0 at the -4.5 dB default trim";
    // Step 2 means above the -48 dB edge (0.00398) and below -36 dB (0.0158), so the quiet first
    // piece was metered, not only the last.
    EXPECT_EQ (processor->meterLevelRight.load(), 2.0);
}

TEST (Processor, NonFiniteInputNeverReachesTheOutput)
{
    const double fs = 44100.0;
    PreparedProcessor processor (fs, 128);
    auto signal = StereoSignal::speech (fs, 4410, 0.1);
    // Non-finite samples at three places, across both channels.
    signal.left[100] = notANumber;
    signal.right[200] = inf;
    signal.left[300] = -inf;

    processor.run<double> ({ &signal.left, &signal.right }, 128);

    // Each one comes out as exactly zero at its own position.
    EXPECT_EQ (signal.left[100], 0.0);
    EXPECT_EQ (signal.right[200], 0.0);
    EXPECT_EQ (signal.left[300], 0.0);

    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (signal.left[i]));
        ASSERT_TRUE (std::isfinite (signal.right[i]));
    }
}

TEST (Processor, CanBeDestroyedWithoutEverBeingPrepared)
{
    // Repeated construction and destruction without ever preparing; the default layout already has
    // two input channels.
    for (int i = 0; i < 50; ++i)
    {
        auto processor = std::make_unique<CasmiraAudioProcessor>();
        EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    }
}

} // namespace casmira::test
