// The editor and its update check against a server on the loopback port this build asks. One
// test at a time may own that port, so ctest runs these alone.
#include "EditorDriving.h"
#include "LoopbackHttpServer.h"
#include "editor/UpdateCheck.h"

namespace casmira::test
{

namespace
{
    using Reply = LoopbackHttpServer::Reply;

    const juce::Point<float> logoCentre { 150.0f, 40.0f };
    const juce::Point<float> badgeCentre { 238.0f, 18.0f };

    /** Presses the alert's button with this return value: 1 and 2 on the prompt, 1 on the about
        box; then waits until the alert is gone.
    */
    void pressButton (juce::AlertWindow& alert, int index)
    {
        std::vector<juce::Button*> buttons;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);

        ASSERT_LT ((size_t) index, buttons.size());
        EXPECT_TRUE (answerAlert (alert, [&] (juce::AlertWindow&) { buttons[(size_t) index]->triggerClick(); }))
            << "the alert stayed after its button " << index;
    }

    /** Waits, without running the message loop, until every update check of this process has
        stored its answer and ended: no tick of any editor can run meanwhile.
    */
    bool updateChecksHaveEnded()
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) outcomeDeadlineMs;

        while (UpdateCheck::checksInFlight() > 0)
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    class EditorUpdate : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "needs an X display: run under scripts/with-display.sh";

            ASSERT_NE (loopbackUpdatePort(), 0) << "configure test builds with -DCASMIRA_UPDATE_ROOT=http://127.0.0.1:<port>/; "
                                                << "this one asks " << CASMIRA_UPDATE_ROOT;
        }

        void TearDown() override
        {
            face.close();
            EXPECT_TRUE (dismissAlertWindows());
        }

        void openOnDesktop()
        {
            face.open();
            face.editor->addToDesktop (0);
            face.editor->setVisible (true);
        }

        static std::unique_ptr<LoopbackHttpServer> serverAnswering (int status, int delayMs = 0)
        {
            auto server = std::make_unique<LoopbackHttpServer> ([=] (const LoopbackHttpServer::Request&) { return Reply { status, {}, delayMs }; },
                                                                loopbackUpdatePort());
            EXPECT_TRUE (server->isListening()) << "port " << loopbackUpdatePort() << " is taken";
            return server;
        }

        /** Opens the editor on the desktop and waits until its update check has stored the
            server's answer. The editor has not ticked since it opened.
        */
        std::unique_ptr<LoopbackHttpServer> openOnceAnswered (int status)
        {
            auto server = serverAnswering (status);
            openOnDesktop();
            EXPECT_TRUE (server->waitForFinishedExchanges (1, outcomeDeadlineMs));
            EXPECT_TRUE (updateChecksHaveEnded()) << "the update check never ended";
            return server;
        }

        EditorOnProcessor face;
    };
}

//==============================================================================
TEST_F (EditorUpdate, A202ShowsTheBadgeAndEitherButtonPromptsBeforeTheAboutBox)
{
    const auto server = openOnceAnswered (202);

    // The first tick after the answer shows the badge; the timer ticks every 50 ms.
    ASSERT_FALSE (face.notificationButton()->isVisible());
    face.tick();
    EXPECT_TRUE (face.notificationButton()->isVisible());

    for (const auto where : { badgeCentre, logoCentre })
    {
        Mouse { *face.editor }.click (where);

        auto alerts = awaitAlertWindows();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon) << "the prompt comes first";

        pressButton (*alerts.front(), 1); // "no": nothing opens

        alerts = awaitAlertWindows();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::NoIcon);
        pressButton (*alerts.front(), 0);
        EXPECT_TRUE (alertWindowsOnDesktop().empty());
    }

    // The prompt's answers leave the flag, so the badge stays.
    EXPECT_TRUE (face.notificationButton()->isVisible());
    EXPECT_EQ (server->requests().size(), 1u);
}

TEST_F (EditorUpdate, AcceptingThePromptOpensTheMakersSiteInTheSystemsBrowserThenTheAboutBox)
{
    // The system's browser, as the framework starts it, is whatever "xdg-open" the search path
    // finds first: here one that notes the address it was asked to open.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto opened = folder.getFile().getChildFile ("opened");
    const auto browser = folder.getFile().getChildFile ("xdg-open");
    const juce::String script = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.getFullPathName() + "'\n";
    ASSERT_TRUE (browser.replaceWithData (script.toRawUTF8(), script.getNumBytesAsUTF8()));
    ASSERT_TRUE (browser.setExecutePermission (true));

    struct ScopedSearchPathFirst
    {
        explicit ScopedSearchPathFirst (const juce::File& f) { setenv ("PATH", (f.getFullPathName() + ":" + original).toRawUTF8(), 1); }
        ~ScopedSearchPathFirst() { setenv ("PATH", original.toRawUTF8(), 1); }

        const juce::String original = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    };

    const ScopedSearchPathFirst browserFirst (folder.getFile());

    const auto server = openOnceAnswered (202);
    Mouse { *face.editor }.click (logoCentre);
    auto alerts = awaitAlertWindows();
    ASSERT_EQ (alerts.size(), 1u);
    ASSERT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_FALSE (opened.exists()) << "nothing opens before the answer";

    EXPECT_TRUE (answerAlert (*alerts.front(), [] (juce::AlertWindow& prompt) {
        for (auto* child : prompt.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == "Yes, open the webpage")
                    button->triggerClick();
    }));

    // The browser is a process of its own: its line is complete once it ends with the newline.
    EXPECT_TRUE (pumpUntil ([&opened] { return opened.loadFileAsString().endsWithChar ('\n'); }));
    EXPECT_EQ (opened.loadFileAsString(), "https://www.pellarine.example/\n");

    alerts = awaitAlertWindows();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::NoIcon) << "then the about box";
    pressButton (*alerts.front(), 0);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

TEST_F (EditorUpdate, OtherAnswersLeaveTheBadgeHiddenAndTheAboutBoxComesAlone)
{
    for (const int status : { 200, 404, 500 })
    {
        SCOPED_TRACE (status);
        const auto server = openOnceAnswered (status);
        face.tick();
        EXPECT_FALSE (face.notificationButton()->isVisible());

        Mouse { *face.editor }.click (logoCentre);
        auto alerts = awaitAlertWindows();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::NoIcon);
        pressButton (*alerts.front(), 0);

        face.close();
    }
}

TEST_F (EditorUpdate, AWindowNotShowingKeepsItsBadgeUntilItShowsAgain)
{
    const auto server = openOnceAnswered (202);
    face.editor->setVisible (false);

    // The editor's own timer, in both states.
    ASSERT_TRUE (face.awaitTimerTick());
    EXPECT_FALSE (face.notificationButton()->isVisible());

    face.editor->setVisible (true);
    ASSERT_TRUE (face.awaitTimerTick());
    EXPECT_TRUE (face.notificationButton()->isVisible());
}

TEST_F (EditorUpdate, EveryOpeningAsksOnceAndClosingBeforeTheAnswerIsHarmless)
{
    auto server = serverAnswering (202, 600);

    for (int opening = 1; opening <= 3; ++opening)
    {
        face.open();
        ASSERT_TRUE (server->waitForRequests ((size_t) opening, outcomeDeadlineMs));
        face.close();
        pumpMessages (10);
    }

    ASSERT_TRUE (server->waitForFinishedExchanges (3, 15000));
    ASSERT_EQ (server->requests().size(), 3u) << "one request per opening, no more";

    for (const auto& request : server->requests())
        EXPECT_EQ (request.target, "/casmira_update.php?v=2.5.4");
}

TEST_F (EditorUpdate, ClosingTheEditorUnderAnOpenDialogLetsTheDialogsRunOn)
{
    const auto server = openOnceAnswered (202);
    Mouse { *face.editor }.click (logoCentre);
    ASSERT_EQ (awaitAlertWindows().size(), 1u);

    // Whatever closing the editor sets off has time to run; the prompt must still stand.
    face.close();
    pumpMessages (150);

    auto alerts = alertWindowsOnDesktop();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    pressButton (*alerts.front(), 1);

    alerts = awaitAlertWindows();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::NoIcon);
    pressButton (*alerts.front(), 0);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

} // namespace casmira::test
