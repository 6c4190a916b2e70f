// The editor and its update check against a server on the loopback port this build asks. One
// test at a time may own that port, so ctest runs these alone.
#include "EditorDriving.h"
#include "LoopbackHttpServer.h"

namespace casmira::test
{

namespace
{
    using Reply = LoopbackHttpServer::Reply;

    const juce::Point<float> logoCentre { 150.0f, 40.0f };
    const juce::Point<float> badgeCentre { 238.0f, 18.0f };

    /** Presses the alert's button with this return value: 1 and 2 on the prompt, 1 on the about box. */
    void pressButton (juce::AlertWindow& alert, int index)
    {
        std::vector<juce::Button*> buttons;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);

        ASSERT_LT ((size_t) index, buttons.size());
        buttons[(size_t) index]->triggerClick();
        pumpMessages (60);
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

            dismissAlertWindows();

            pumpMessages (100);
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

        /** Opens the editor on the desktop once its update check has been answered with 202. */
        std::unique_ptr<LoopbackHttpServer> openWithAnUpdateFlagged()
        {
            auto server = serverAnswering (202);
            openOnDesktop();
            EXPECT_TRUE (server->waitForFinishedExchanges (1, 5000));
            pumpMessages (120);
            return server;
        }

        EditorOnProcessor face;
    };
}

//==============================================================================
TEST_F (EditorUpdate, A202ShowsTheBadgeAndEitherButtonPromptsBeforeTheAboutBox)
{
    auto server = serverAnswering (202);
    openOnDesktop();
    ASSERT_TRUE (server->waitForFinishedExchanges (1, 5000));
    pumpMessages (120);

    EXPECT_TRUE (face.notificationButton()->isVisible());

    for (const auto where : { badgeCentre, logoCentre })
    {
        Mouse { *face.editor }.click (where);
        pumpMessages (50);

        auto alerts = alertWindowsOnDesktop();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon) << "the prompt comes first";

        pressButton (*alerts.front(), 1); // "no": nothing opens

        alerts = alertWindowsOnDesktop();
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

    const auto server = openWithAnUpdateFlagged();
    Mouse { *face.editor }.click (logoCentre);
    pumpMessages (50);
    auto alerts = alertWindowsOnDesktop();
    ASSERT_EQ (alerts.size(), 1u);
    ASSERT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_FALSE (opened.exists()) << "nothing opens before the answer";

    for (auto* child : alerts.front()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == "Yes, open the webpage")
                button->triggerClick();

    for (int i = 0; i < 100 && ! opened.exists(); ++i)
        pumpMessages (20);

    EXPECT_EQ (opened.loadFileAsString(), "https://www.pellarine.example/\n");

    alerts = alertWindowsOnDesktop();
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
        auto server = serverAnswering (status);
        openOnDesktop();
        ASSERT_TRUE (server->waitForFinishedExchanges (1, 5000));
        pumpMessages (120);

        EXPECT_FALSE (face.notificationButton()->isVisible());

        Mouse { *face.editor }.click (logoCentre);
        pumpMessages (50);
        auto alerts = alertWindowsOnDesktop();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::NoIcon);
        pressButton (*alerts.front(), 0);

        face.close();
    }
}

TEST_F (EditorUpdate, AWindowNotShowingKeepsItsBadgeUntilItShowsAgain)
{
    auto server = serverAnswering (202);
    openOnDesktop();
    face.editor->setVisible (false);

    ASSERT_TRUE (server->waitForFinishedExchanges (1, 5000));
    pumpMessages (150);
    EXPECT_FALSE (face.notificationButton()->isVisible());

    face.editor->setVisible (true);
    pumpMessages (120);
    EXPECT_TRUE (face.notificationButton()->isVisible());
}

TEST_F (EditorUpdate, EveryOpeningAsksOnceAndClosingBeforeTheAnswerIsHarmless)
{
    auto server = serverAnswering (202, 600);

    for (int opening = 1; opening <= 3; ++opening)
    {
        face.open();
        ASSERT_TRUE (server->waitForRequests ((size_t) opening, 5000));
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
    const auto server = openWithAnUpdateFlagged();
    Mouse { *face.editor }.click (logoCentre);
    pumpMessages (50);
    face.close();
    pumpMessages (150);

    auto alerts = alertWindowsOnDesktop();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    pressButton (*alerts.front(), 1);

    alerts = alertWindowsOnDesktop();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts.front()->getAlertType(), juce::MessageBoxIconType::NoIcon);
    pressButton (*alerts.front(), 0);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

} // namespace casmira::test
