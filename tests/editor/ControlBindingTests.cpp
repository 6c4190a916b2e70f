// The controls follow the parameters at every tick and drive them with the host's gestures.
// A real mouse reaches the editor through its desktop window, so these tests need a display.
#include "EditorDriving.h"

namespace casmira::test
{

namespace
{
    using Event = HostRecorder::Event;

    constexpr int enableIndex = 0, levelIndex = 1, vocalIndex = 2;

    const juce::Point<float> enableCentre { 34.0f, 34.0f };
    const juce::Point<float> vocalCentre { 184.0f, 444.0f };
    const juce::Point<float> sliderCentre { 207.0f, 199.0f };
    const juce::Point<float> logoCentre { 150.0f, 40.0f };

    /** An editor in a desktop window of its own, and a host listening to its processor. */
    class ControlBinding : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "needs an X display: run under scripts/with-display.sh";

            face.open();
            face.editor->addToDesktop (0);
            face.editor->setVisible (true);
            face.processor->addListener (&host);

            // The slider takes its level only at a tick.
            tick();
        }

        void TearDown() override
        {
            if (face.editor != nullptr)
                face.processor->removeListener (&host);

            face.close();
            pumpMessages (20);
        }

        /** One tick of the editor, run now rather than waited for. */
        void tick() { face.tick(); }

        /** What the host does when it automates: the value changes, nobody is told. */
        void hostSets (int index, float value) { face.processor->getParameters()[index]->setValue (value); }

        EditorOnProcessor face;
        HostRecorder host;
    };

    std::vector<Event> gesture (int index, std::initializer_list<float> values)
    {
        std::vector<Event> events { { 'b', index, 0.0f } };

        for (auto v : values)
            events.push_back ({ 'v', index, v });

        events.push_back ({ 'e', index, 0.0f });
        return events;
    }
}

//==============================================================================
TEST_F (ControlBinding, AToggleClickSendsItsNewStateInsideAGesture)
{
    Mouse m { *face.editor };
    m.click (enableCentre);
    EXPECT_EQ (host.events, gesture (enableIndex, { 0.0f }));
    EXPECT_FALSE (face.enableButton()->getToggleState());
    EXPECT_FALSE (face.processor->enableParameter->get());

    host.events.clear();
    m.click (vocalCentre);
    EXPECT_EQ (host.events, gesture (vocalIndex, { 1.0f }));
    EXPECT_TRUE (face.processor->vocalModeParameter->get());
}

TEST_F (ControlBinding, AClickOnAStateTheParameterAlreadyHasSendsOnlyTheGesture)
{
    // The host switches processing off between two ticks; the toggle still shows on, so the
    // click chooses off, which the parameter already is.
    face.timer().stopTimer();
    hostSets (enableIndex, 0.0f);

    Mouse m { *face.editor };
    m.click (enableCentre);

    EXPECT_EQ (host.events, gesture (enableIndex, {}));
    EXPECT_FALSE (face.processor->enableParameter->get());
}

TEST_F (ControlBinding, AClickedSwitchLooksExactlyLikeAnUntouchedOneInTheSameState)
{
    struct Case
    {
        const char* name;
        juce::Point<float> centre;
        int index;
    };

    for (const auto& c : { Case { "Enable", enableCentre, enableIndex }, Case { "Vocal Mode", vocalCentre, vocalIndex } })
    {
        SCOPED_TRACE (c.name);
        Mouse { *face.editor }.click (c.centre);
        tick();

        auto* clicked = face.childNamed<juce::ToggleButton> (c.name);
        ASSERT_NE (clicked, nullptr);
        const auto area = clicked->getBounds();

        // The same state reached without a click: no focus outline, nothing but the strip's half.
        EditorOnProcessor untouched;
        untouched.processor->getParameters()[c.index]->setValue (clicked->getToggleState() ? 1.0f : 0.0f);
        untouched.processor->getParameters()[enableIndex]->setValue (face.processor->enableParameter->get() ? 1.0f : 0.0f);
        untouched.open();

        const auto seen = face.snapshot().getClippedImage (area);
        const auto expected = untouched.snapshot().getClippedImage (area);
        EXPECT_TRUE (differenceBounds (seen, expected).isEmpty()) << "differs in " << differenceBounds (seen, expected).toString();
    }
}

TEST_F (ControlBinding, ASliderDragSendsEveryStepOnTheGridBetweenBeginAndEnd)
{
    ASSERT_DOUBLE_EQ (face.levelSlider()->getValue(), 0.5);
    Mouse m { *face.editor };

    m.send (sliderCentre, {});
    m.press (sliderCentre);

    // 500 pixels cover the whole range, so 50 pixels up are a tenth of it.
    for (int dy = 5; dy <= 50; dy += 5)
        m.moveTo (sliderCentre.translated (0.0f, (float) -dy));

    m.release (sliderCentre.translated (0.0f, -50.0f));
    dispatchPendingMessages();

    ASSERT_GE (host.events.size(), 3u);
    EXPECT_EQ (host.events.front(), (Event { 'b', levelIndex, 0.0f }));
    EXPECT_EQ (host.events.back(), (Event { 'e', levelIndex, 0.0f }));

    float previous = 0.5f;

    for (size_t i = 1; i + 1 < host.events.size(); ++i)
    {
        const auto& e = host.events[i];
        ASSERT_EQ (e.kind, 'v') << e;
        EXPECT_EQ (e.index, levelIndex);
        EXPECT_NEAR (e.value * 1000.0f, std::round (e.value * 1000.0f), 1.0e-3f) << "on the 0.001 grid: " << e.value;
        EXPECT_GT (e.value, previous) << "one value per movement, each higher";
        previous = e.value;
    }

    EXPECT_FLOAT_EQ (host.events[host.events.size() - 2].value, 0.6f);
    EXPECT_FLOAT_EQ (face.processor->levelParameter->get(), 0.6f);
}

TEST_F (ControlBinding, ADoubleClickReturnsTheSliderToTheMiddleAndTellsTheHost)
{
    hostSets (levelIndex, 0.75f);
    tick();
    ASSERT_DOUBLE_EQ (face.levelSlider()->getValue(), 0.75);

    Mouse m { *face.editor };
    m.click (sliderCentre);
    m.click (sliderCentre);

    // Each click is a drag without movement: a gesture with no value. The double-click that
    // follows the second one returns the slider to 0.5 inside a gesture of its own.
    const std::vector<Event> expected { { 'b', levelIndex, 0.0f }, { 'e', levelIndex, 0.0f }, { 'b', levelIndex, 0.0f }, { 'e', levelIndex, 0.0f }, { 'b', levelIndex, 0.0f }, { 'v', levelIndex, 0.5f }, { 'e', levelIndex, 0.0f } };
    EXPECT_EQ (host.events, expected);
    EXPECT_FLOAT_EQ (face.processor->levelParameter->get(), 0.5f);
}

TEST_F (ControlBinding, HostChangesReachTheControlsWithinATickAndNothingGoesBack)
{
    // One tick brings all three; the timer gives one every 50 ms (EditorConstruction tests).
    hostSets (levelIndex, 0.75f);
    hostSets (enableIndex, 0.0f);
    hostSets (vocalIndex, 1.0f);
    tick();

    EXPECT_DOUBLE_EQ (face.levelSlider()->getValue(), 0.75);
    EXPECT_FALSE (face.enableButton()->getToggleState());
    EXPECT_TRUE (face.vocalButton()->getToggleState());
    EXPECT_TRUE (host.events.empty());

    // The on/off rule: 0.5 is on, just below it off.
    for (const auto& [value, on] : { std::pair { 0.5f, true }, std::pair { 0.499f, false } })
    {
        hostSets (enableIndex, value);
        tick();
        EXPECT_EQ (face.enableButton()->getToggleState(), on) << value;
    }

    // The timer's own ticks have come too, and still nothing has gone to the host.
    ASSERT_TRUE (face.awaitTimerTick());
    EXPECT_TRUE (host.events.empty());
}

TEST_F (ControlBinding, AWindowNotShowingFollowsTheParametersButIsNotRedrawn)
{
    auto& counter = *new RepaintCounter();
    face.editor->setCachedComponentImage (&counter); // the editor owns it from here
    tick();
    EXPECT_GE (counter.wholeRepaints, 1) << "a showing editor is redrawn at every tick";

    face.editor->setVisible (false);
    dispatchPendingMessages();
    counter.wholeRepaints = 0;

    // The editor's own timer, not one tick run by hand: nothing it sets off may redraw either.
    hostSets (levelIndex, 0.25f);
    ASSERT_TRUE (face.awaitTimerTick()) << "the level reaches the hidden slider";

    EXPECT_DOUBLE_EQ (face.levelSlider()->getValue(), 0.25);
    EXPECT_EQ (counter.wholeRepaints, 0);
}

//==============================================================================
namespace
{
    /** The real parameters, then "Twin" twice: first as a whole number, then as a switch. */
    struct ProcessorWithTwins : public CasmiraAudioProcessor
    {
        ProcessorWithTwins()
        {
            addParameter (new juce::AudioParameterInt ("dbTwinCount", "Twin", 0, 4, 0));
            addParameter (new juce::AudioParameterBool ("dbTwin", "Twin", false));
        }
    };
}

TEST_F (ControlBinding, OnlyTheFirstParameterNamedLikeAControlCounts)
{
    TearDown();
    face.processor = std::make_unique<ProcessorWithTwins>();
    SetUp();
    ASSERT_EQ (awaitAlertWindows().size(), 1u) << "the warning for the unexpected switch \"dbTwin\"";
    ASSERT_TRUE (dismissAlertWindows());
    host.events.clear();

    // Named after a switch whose first namesake is a whole number: nothing reaches any parameter.
    face.enableButton()->setName ("Twin");
    face.levelSlider()->setName ("Twin");

    Mouse m { *face.editor };
    m.click (enableCentre);
    m.press (sliderCentre);
    m.moveTo (sliderCentre.translated (0.0f, -40.0f));
    m.release (sliderCentre.translated (0.0f, -40.0f));
    dispatchPendingMessages();

    EXPECT_TRUE (host.events.empty()) << host.events.size() << " events, first " << host.events.front();
    EXPECT_FALSE (face.processor->getParameters()[4]->getValue() >= 0.5f);

    // A name that matches nothing binds nothing either; the right name binds again.
    auto* vocal = face.vocalButton();
    vocal->setName ("vocal mode");
    m.click (vocalCentre);
    EXPECT_TRUE (host.events.empty());

    vocal->setName ("Vocal Mode");
    tick(); // the unbound click switched the toggle alone; the tick sets it back
    m.click (vocalCentre);
    EXPECT_EQ (host.events.size(), 3u) << "the clicks do reach the editor";
}

} // namespace casmira::test
