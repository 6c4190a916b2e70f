/*
 * Builds the localized texts for the update prompt and the about box, and chains the two alert
 * windows. show picks a language from the display language, then either opens the about box at
 * once or opens the prompt, whose result callback may launch the browser and then posts the about
 * box. Both windows are created with new and handed to PluginAlertWindow::show along with a result
 * callback. Any language without its own case in a switch falls through to the English texts below
 * it.
 */
#include "editor/AboutBox.h"

#include "editor/PluginAlertWindow.h"

#include <array>

namespace casmira
{

namespace AboutBox
{
    namespace
    {
        // acceptResult and okResult share a value but belong to different windows; declineResult
        // must differ from acceptResult, and neither may be 0, which Escape returns.
        constexpr int acceptResult = 1;
        constexpr int declineResult = 2;
        constexpr int okResult = 1;

        const juce::String productName = JucePlugin_Name;
        const juce::String versionText = JucePlugin_VersionString;

        // Reads the literal as UTF-8, so multi-byte characters in the source decode as written
        // instead of through the plain char constructor.
        juce::String utf8 (const char* text)
        {
            return juce::String (juce::CharPointer_UTF8 (text));
        }

        struct Credit
        {
            // Kept as a raw literal and converted with utf8 only when the message is assembled.
            const char* label;
            juce::String value;
        };

        // The english case breaks out to the shared return, which therefore also covers any value
        // the switch does not list.
        std::array<Credit, 4> creditsFor (Language language)
        {
            switch (language)
            {
                case Language::japanese:
                    return { { { "サウンドデザイン : ", utf8 ("霧島 柚葉") },
                               { "UIデザイン : ", utf8 ("真柴 透") },
                               { "開発 : ", "PELLARINE" + utf8 ("（ペラリン）") },
                               { "販売 : ", utf8 ("クイルミア・サウンド流通株式会社") } } };

                case Language::chinese:
                    return { { { "声音设计 : ", "Yuzuha Kirishima" },
                               { "UI设计 : ", "Toru Mashiba" },
                               { "发展 : ", "PELLARINE" },
                               { "销售 : ", "Quillmere Sound Distribution Ltd." } } };

                case Language::english:
                    break;
            }

            return { { { "Sound design : ", "Yuzuha Kirishima" },
                       { "UI Design : ", "Toru Mashiba" },
                       { "Development : ", "PELLARINE" },
                       { "Distribute : ", "Quillmere Sound Distribution Ltd." } } };
        }

        // Shared by the direct path and the posted callback; the OK button only closes the window,
        // so its result is ignored.
        void showAbout (Language language)
        {
            const auto texts = aboutTextsFor (language);
            auto* about = new PluginAlertWindow (texts.title, texts.message, juce::MessageBoxIconType::NoIcon);
            about->addResultButton (okButtonText(), okResult);
            about->show ([] (int) {});
        }
    }

    //==============================================================================
    Language languageFor (const juce::String& displayLanguage)
    {
        // A prefix test, so "ja-JP" and "ja" both match while "JA" falls through to English.
        if (displayLanguage.startsWith ("ja"))
            return Language::japanese;

        if (displayLanguage.startsWith ("zh"))
            return Language::chinese;

        return Language::english;
    }

    PromptTexts promptTextsFor (Language language)
    {
        switch (language)
        {
            case Language::japanese:
                return { utf8 ("新しいバージョンの") + productName + utf8 ("がリリースされています"),
                         utf8 ("Webサイトから新しいバージョンを入手しますか？ "),
                         utf8 ("はい"),
                         utf8 ("いいえ") };

            case Language::chinese:
                return { utf8 ("新") + productName + utf8 ("发布"),
                         utf8 ("你想获得新版本吗？"),
                         utf8 ("是的"),
                         utf8 ("没有") };

            case Language::english:
                break;
        }

        return { "New " + productName + " is released",
                 "Do you want to get the new version ? ",
                 "Yes, open the webpage",
                 "No, check later" };
    }

    AboutTexts aboutTextsFor (Language language)
    {
        // Japanese puts the product name before its suffix, Chinese after its prefix.
        const auto title = language == Language::japanese  ? productName + utf8 ("について")
                           : language == Language::chinese ? utf8 ("关于") + productName
                                                           : "About " + productName;

        auto message = "Version:" + versionText + "\n\n";

        for (const auto& credit : creditsFor (language))
            message << utf8 (credit.label) << credit.value << "\n";

        message << "\n"
                << utf8 ("Copyright © PELLARINE. All rights reserved.");

        return { title, message };
    }

    juce::String okButtonText()
    {
        // The spaces pad the button so the short text does not leave it narrow.
        return "  OK  ";
    }

    juce::URL makerSite()
    {
        return juce::URL ("https://www.pellarine.example/");
    }

    void launchInDefaultBrowser (const juce::URL& address)
    {
        address.launchInDefaultBrowser();
    }

    //==============================================================================
    void show (bool updateFlagged, const juce::String& displayLanguage, BrowserLauncher launchBrowser)
    {
        // One set of dialogs at a time, as a modal window would have it.
        if (PluginAlertWindow::bringOpenOneToFront())
            return;

        const auto language = languageFor (displayLanguage);

        // With no update flagged, the prompt is skipped entirely.
        if (! updateFlagged)
        {
            showAbout (language);
            return;
        }

        const auto texts = promptTextsFor (language);
        auto* prompt = new PluginAlertWindow (texts.title, texts.message, juce::MessageBoxIconType::WarningIcon);
        prompt->addResultButton (texts.acceptButton, acceptResult);
        prompt->addResultButton (texts.declineButton, declineResult);

        // Escape gives 0 and opens nothing. The about box is posted, so the prompt is gone
        // before the about box is built: the two never stand side by side.
        prompt->show ([language, launchBrowser] (int result) {
            // The launcher is copied into the lambda, so it outlives this call; a null launcher
            // only skips the browser, and the about box still follows.
            if (result == acceptResult && launchBrowser != nullptr)
                launchBrowser (makerSite());

            juce::MessageManager::callAsync ([language] { showAbout (language); });
        });
    }
}

} // namespace casmira
