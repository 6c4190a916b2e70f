// The warning box for a parameter the editor has no control for. It is a desktop window, so
// these tests run on a display (ctest label "display", scripts/with-display.sh).
#include "EditorTestSupport.h"

namespace casmira::test
{

namespace
{

    /** Records every alert window the framework builds while it is the default look. */
    struct RecordingLookAndFeel : public juce::LookAndFeel_V4
    {
        // One box as the framework asked for it; only the first button's text is kept, since every
        // box these tests expect has a single button.
        struct Alert
        {
            juce::String title, message, button;
            juce::MessageBoxIconType icon;
            int numButtons;
        };
        // The fixture keeps one recorder for the whole test, so a test that opens several editors
        // clears this list before each one.
        std::vector<Alert> alerts;

        // Copies the arguments aside, then returns the window the base look builds, so the box
        // still reaches the desktop and can be found, be modal and be dismissed as usual.
        juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                              const juce::String& button1, const juce::String& button2,
                                              const juce::String& button3, juce::MessageBoxIconType icon,
                                              int numButtons, juce::Component* associated) override
        {
            alerts.push_back ({ title, message, button1, icon, numButtons });
            return LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, icon, numButtons, associated);
        }
    };

    // Each test installs the recorder as the default look before it builds an editor, so every
    // alert raised during the test lands in recorder.alerts.
    class ParameterWarnings : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "needs an X display: run under scripts/with-display.sh";

            juce::LookAndFeel::setDefaultLookAndFeel (&recorder);
        }

        void TearDown() override
        {
            // Any box left standing is closed here so that it cannot carry into the next test; the
            // expectation fails if closing did not work.
            EXPECT_TRUE (dismissAlertWindows());
            // The default is cleared before the fixture, and the recorder with it, is destroyed,
            // so the framework is left holding no pointer to it.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        RecordingLookAndFeel recorder;
    };
}

//==============================================================================
TEST_F (ParameterWarnings, TheRealProcessorGetsItsThreeControlsAndNoBox)
{
    EditorOnProcessor face;
    face.open();
    pumpMessages (50);

    // The stock processor's five children are the count the other tests compare against.
    EXPECT_EQ (face.editor->getNumChildComponents(), 5);
    EXPECT_TRUE (recorder.alerts.empty());
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

TEST_F (ParameterWarnings, AnUnexpectedOnOffOrContinuousParameterRaisesABoxAndGetsNoControl)
{
    struct Case
    {
        const char* id;
        const char* name;
        bool onOff;
    };

    // One case for each parameter kind that raises a box: a bool ("dbExtra") and a float
    // ("dbGain").
    for (const auto& c : { Case { "dbExtra", "Extra", true }, Case { "dbGain", "Gain", false } })
    {
        SCOPED_TRACE (c.id);
        recorder.alerts.clear();

        EditorOnProcessor face;

        if (c.onOff)
            face.processor->addParameter (new juce::AudioParameterBool (c.id, c.name, false));
        else
            face.processor->addParameter (new juce::AudioParameterFloat (c.id, c.name, 0.0f, 1.0f, 0.5f));

        face.open();
        const auto alerts = awaitAlertWindows();

        // The box does not hold up the editor: it is built in full.
        EXPECT_EQ (face.editor->getNumChildComponents(), 5);
        EXPECT_EQ (face.childNamed<juce::Component> (c.name), nullptr);

        ASSERT_EQ (recorder.alerts.size(), 1u);
        EXPECT_EQ (recorder.alerts[0].title, "ParamError");
        // For the float case the text is "paramID : dbGain".
        EXPECT_EQ (recorder.alerts[0].message, juce::String ("paramID : ") + c.id);
        EXPECT_EQ (recorder.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (recorder.alerts[0].numButtons, 1);
        EXPECT_EQ (recorder.alerts[0].button, "OK");

        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0]->getName(), "ParamError");
        EXPECT_TRUE (alerts[0]->isCurrentlyModal());

        // Closing the editor first leaves the box standing on its own.
        face.close();
        // The pumping lets the editor's close run through before the desktop is counted.
        pumpMessages (20);
        EXPECT_EQ (alertWindowsOnDesktop().size(), 1u);

        // Dismissed here, and the loop waits until the desktop is empty, so the next case starts
        // without a box.
        alerts[0]->exitModalState (0);
        EXPECT_TRUE (pumpUntil ([] { return alertWindowsOnDesktop().empty(); }));
    }
}

TEST_F (ParameterWarnings, ParametersOfOtherKindsGetNeitherBoxNorControl)
{
    EditorOnProcessor face;
    // Int and choice parameters make neither a box nor a control, so the child count stays at
    // five.
    face.processor->addParameter (new juce::AudioParameterInt ("dbSteps", "Steps", 0, 10, 5));
    face.processor->addParameter (new juce::AudioParameterChoice ("dbShape", "Shape", { "A", "B" }, 0));
    face.open();
    pumpMessages (50);

    EXPECT_EQ (face.editor->getNumChildComponents(), 5);
    EXPECT_EQ (face.childNamed<juce::Component> ("Steps"), nullptr);
    EXPECT_EQ (face.childNamed<juce::Component> ("Shape"), nullptr);
    EXPECT_TRUE (recorder.alerts.empty());
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

} // namespace casmira::test
