// The about box and the new-version prompt: their texts in three languages, and the order in
// which the windows come, what each answer opens, and that nothing needs the editor meanwhile.
#include "EditorTestSupport.h"
#include "editor/AboutBox.h"

namespace casmira::test
{

namespace
{
    using AboutBox::Language;

    // Reads the literal as UTF-8, so the Japanese and Chinese expectations compare as the same
    // characters the code under test builds.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    /** The one alert window up, once one has come; null when none came or more than one did. */
    juce::AlertWindow* theAlert()
    {
        const auto alerts = awaitAlertWindows();
        // No window and several windows both give null, so a prompt left standing under the about
        // box fails the caller's null check just as a missing window does.
        return alerts.size() == 1 ? alerts.front() : nullptr;
    }

    juce::StringArray buttonTexts (juce::AlertWindow& alert)
    {
        juce::StringArray texts;

        // Buttons are gathered in child order, which is the order the tests compare against, e.g.
        // accept before decline.
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());

        return texts;
    }

    void press (juce::AlertWindow& alert, const juce::String& buttonText)
    {
        // Clicks the button whose text matches; the text streamed onto the expectation names that
        // button when a false result shows its window still up.
        EXPECT_TRUE (answerAlert (alert, [&buttonText] (juce::AlertWindow& window) {
            for (auto* child : window.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    if (button->getButtonText() == buttonText)
                        button->triggerClick();
        })) << "\""
            << buttonText << "\" left its window standing";
    }

    void pressKey (juce::AlertWindow& alert, int keyCode)
    {
        EXPECT_TRUE (answerAlert (alert, [keyCode] (juce::AlertWindow& window) {
            // Called through the Component base, where keyPressed is public, so the key goes
            // straight to the window's own handler without a real key event.
            static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (keyCode));
        })) << "key "
            << keyCode << " left its window standing";
    }

    struct BrowserRecorder
    {
        juce::StringArray opened;

        AboutBox::BrowserLauncher launcher()
        {
            // Records each address as full text instead of opening a browser; the lambda captures
            // this, so the recorder must outlive every launcher it hands out.
            return [this] (const juce::URL& address) { opened.add (address.toString (true)); };
        }
    };
}

//==============================================================================
TEST (AboutBoxTexts, LanguageFollowsTheFirstTwoLettersJapaneseFirst)
{
    // Only the first two letters decide, and case matters: "JA-JP" and a lone "j" fall back to
    // English, as do languages with no texts of their own.
    const std::pair<const char*, Language> cases[] = {
        { "ja-JP", Language::japanese },
        { "ja", Language::japanese },
        { "zh-CN", Language::chinese },
        { "zh-TW", Language::chinese },
        { "zh-HK", Language::chinese },
        { "en-US", Language::english },
        { "de-DE", Language::english },
        { "", Language::english },
        { "j", Language::english },
        { "JA-JP", Language::english },
        { "ko-KR", Language::english },
    };

    for (const auto& [code, language] : cases)
        EXPECT_EQ (AboutBox::languageFor (code), language) << code;
}

TEST (AboutBoxTexts, PromptTextsInEachLanguage)
{
    struct Case
    {
        Language language;
        const char* title;
        const char* message;
        const char* yes;
        const char* no;
    };

    // The strings are compared exactly, so the blanks around the English question mark and after
    // the Japanese one belong to the expected text.
    const Case cases[] = {
        { Language::english, "New Casmira is released", "Do you want to get the new version ? ", "Yes, open the webpage", "No, check later" },
        { Language::japanese, "新しいバージョンのCasmiraがリリースされています", "Webサイトから新しいバージョンを入手しますか？ ", "はい", "いいえ" },
        { Language::chinese, "新Casmira发布", "你想获得新版本吗？", "是的", "没有" },
    };

    for (const auto& c : cases)
    {
        const auto texts = AboutBox::promptTextsFor (c.language);
        EXPECT_EQ (texts.title, utf8 (c.title));
        EXPECT_EQ (texts.message, utf8 (c.message));
        EXPECT_EQ (texts.acceptButton, utf8 (c.yes));
        EXPECT_EQ (texts.declineButton, utf8 (c.no));
    }

    // The question marks: full width in Japanese and Chinese, U+FF1F, blank after it only in Japanese.
    EXPECT_TRUE (AboutBox::promptTextsFor (Language::japanese).message.endsWith (juce::String::charToString (0xff1f) + " "));
    // endsWith with the bare mark, so a trailing blank after the Chinese question mark would fail
    // here.
    EXPECT_TRUE (AboutBox::promptTextsFor (Language::chinese).message.endsWith (juce::String::charToString (0xff1f)));
}

TEST (AboutBoxTexts, AboutBoxTitleAndMessageLineByLine)
{
    struct Case
    {
        Language language;
        const char* title;
        std::vector<const char*> credits;
    };

    const Case cases[] = {
        { Language::english, "About Casmira", { "Sound design : Yuzuha Kirishima", "UI Design : Toru Mashiba", "Development : PELLARINE", "Distribute : Quillmere Sound Distribution Ltd." } },
        { Language::japanese, "Casmiraについて", { "サウンドデザイン : 霧島 柚葉", "UIデザイン : 真柴 透", "開発 : PELLARINE（ペラリン）", "販売 : クイルミア・サウンド流通株式会社" } },
        { Language::chinese, "关于Casmira", { "声音设计 : Yuzuha Kirishima", "UI设计 : Toru Mashiba", "发展 : PELLARINE", "销售 : Quillmere Sound Distribution Ltd." } },
    };

    for (const auto& c : cases)
    {
        const auto texts = AboutBox::aboutTextsFor (c.language);
        EXPECT_EQ (texts.title, utf8 (c.title));

        // Each message is the version line, a blank line, the four credits, a blank line and the
        // rights notice, joined by single line breaks.
        juce::StringArray expected { "Version:2.5.4", "" };

        for (auto* credit : c.credits)
            expected.add (utf8 (credit));

        expected.add ("");
        expected.add (utf8 ("Copyright © PELLARINE. All rights reserved."));

        // The streamed note explains a mismatch that shows only as a final line break.
        EXPECT_EQ (texts.message, expected.joinIntoString ("\n")) << "no line break after the rights notice";
    }

    // Two blanks on each side of the OK text; the dialog tests look the button up by this exact
    // text.
    EXPECT_EQ (AboutBox::okButtonText(), "  OK  ");
    EXPECT_EQ (AboutBox::makerSite().toString (true), "https://www.pellarine.example/");
}

//==============================================================================
class AboutBoxDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog tests need a real desktop; without one each is skipped rather than failed.
        if (! haveDisplay())
            GTEST_SKIP() << "needs an X display: run under scripts/with-display.sh";
    }

    void TearDown() override
    {
        // TearDown runs even after a failed assertion, so windows one test leaves up are closed
        // before the next, and the test fails if dismissAlertWindows reports false.
        EXPECT_TRUE (dismissAlertWindows());
    }

    /** Closes the about box the way a user does, and checks that nothing follows it. */
    void expectAboutBoxThenNothing (const juce::String& title)
    {
        // Checks the about box has no icon and one OK button, closes it by that button, and
        // expects an empty desktop, so no further window followed.
        auto* about = theAlert();
        ASSERT_NE (about, nullptr);
        EXPECT_EQ (about->getName(), title);
        EXPECT_EQ (about->getAlertType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (buttonTexts (*about), juce::StringArray { "  OK  " });

        press (*about, "  OK  ");
        EXPECT_TRUE (alertWindowsOnDesktop().empty());
    }

    BrowserRecorder browser;
};

TEST_F (AboutBoxDialogs, WithoutAFlaggedUpdateOnlyTheAboutBoxComes)
{
    // With false as the update flag, no prompt comes and nothing is opened.
    AboutBox::show (false, "en-US", browser.launcher());
    expectAboutBoxThenNothing ("About Casmira");
    EXPECT_TRUE (browser.opened.isEmpty());
}

TEST_F (AboutBoxDialogs, AcceptingThePromptOpensTheSiteThenTheAboutBox)
{
    AboutBox::show (true, "en-US", browser.launcher());

    auto* prompt = theAlert();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "New Casmira is released");
    EXPECT_EQ (prompt->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (buttonTexts (*prompt), (juce::StringArray { "Yes, open the webpage", "No, check later" }));
    // Nothing opens while the prompt is only shown; the site opens on acceptance, before the about
    // box appears.
    EXPECT_TRUE (browser.opened.isEmpty());

    press (*prompt, "Yes, open the webpage");

    EXPECT_EQ (browser.opened, juce::StringArray { "https://www.pellarine.example/" });
    expectAboutBoxThenNothing ("About Casmira");
}

// Both passes share one recorder, so the single emptiness check after the loop covers each way of
// declining.
TEST_F (AboutBoxDialogs, DecliningOrEscapingThePromptOpensNothingButStillShowsTheAboutBox)
{
    for (const bool escape : { false, true })
    {
        // Labels failures with the way the prompt was answered, since both passes run the same
        // checks.
        SCOPED_TRACE (escape ? "Escape" : "button 2");
        AboutBox::show (true, "en-US", browser.launcher());
        auto* prompt = theAlert();
        ASSERT_NE (prompt, nullptr);

        if (escape)
            pressKey (*prompt, juce::KeyPress::escapeKey);
        else
            press (*prompt, "No, check later");

        expectAboutBoxThenNothing ("About Casmira");
    }

    EXPECT_TRUE (browser.opened.isEmpty());
}

TEST_F (AboutBoxDialogs, EscapeAndReturnCloseTheAboutBoxToo)
{
    // Each key gets a fresh about box, which must close on either key with no window after it.
    for (const auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        AboutBox::show (false, "en-US", browser.launcher());
        auto* about = theAlert();
        ASSERT_NE (about, nullptr);
        pressKey (*about, key);
        EXPECT_TRUE (alertWindowsOnDesktop().empty());
    }
}

TEST_F (AboutBoxDialogs, TheTitleBarsCloseButtonClosesEachWindowLikeEscape)
{
    AboutBox::show (true, "en-US", browser.launcher());
    // Called through the Component base, the path a title bar's close button takes into the
    // window.
    const auto closeFromTitleBar = [] (juce::AlertWindow& window) { static_cast<juce::Component&> (window).userTriedToCloseWindow(); };

    auto* prompt = theAlert();
    ASSERT_NE (prompt, nullptr);
    // Closing the prompt this way counts as declining: the about box still follows and no site
    // opens.
    EXPECT_TRUE (answerAlert (*prompt, closeFromTitleBar));

    auto* about = theAlert();
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getName(), "About Casmira");
    EXPECT_TRUE (answerAlert (*about, closeFromTitleBar));

    EXPECT_TRUE (alertWindowsOnDesktop().empty());
    EXPECT_TRUE (browser.opened.isEmpty());
}

TEST_F (AboutBoxDialogs, EachLanguageGetsItsOwnWindows)
{
    struct Case
    {
        const char* language;
        const char* promptTitle;
        const char* decline;
        const char* aboutTitle;
    };

    // zh-TW gets the same texts as zh-CN, and German or an empty code gets the English ones.
    const Case cases[] = {
        { "ja-JP", "新しいバージョンのCasmiraがリリースされています", "いいえ", "Casmiraについて" },
        { "zh-CN", "新Casmira发布", "没有", "关于Casmira" },
        { "zh-TW", "新Casmira发布", "没有", "关于Casmira" },
        { "en-US", "New Casmira is released", "No, check later", "About Casmira" },
        { "de-DE", "New Casmira is released", "No, check later", "About Casmira" },
        { "", "New Casmira is released", "No, check later", "About Casmira" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        AboutBox::show (true, c.language, browser.launcher());

        auto* prompt = theAlert();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getName(), utf8 (c.promptTitle));
        // Pressing by the decline text of each language also checks that such a button exists,
        // since an unmatched press leaves the window standing.
        press (*prompt, utf8 (c.decline));

        expectAboutBoxThenNothing (utf8 (c.aboutTitle));
    }
}

} // namespace casmira::test
