#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace casmira
{

//==============================================================================
/**
    The about box and, while a newer version is flagged, the prompt before it that
    offers the maker's web site. Texts in English, Japanese or Simplified Chinese.

    Both are alert windows without a parent, shown one after the other: the prompt first,
    the about box only once the prompt has gone. Nothing of the editor is used once they
    are up, so the editor may close meanwhile; they go with the last plug-in instance.
*/
namespace AboutBox
{
    enum class Language
    {
        english,
        japanese,
        chinese
    };

    /** Japanese for a display language beginning with "ja", else Simplified Chinese for one
        beginning with "zh" (whatever the region), else English. Case-sensitive.
    */
    Language languageFor (const juce::String& displayLanguage);

    struct PromptTexts
    {
        juce::String title, message, acceptButton, declineButton;
    };
    struct AboutTexts
    {
        juce::String title, message;
    };

    PromptTexts promptTextsFor (Language);
    AboutTexts aboutTextsFor (Language);

    /** The button text of the about box, in every language. */
    juce::String okButtonText();

    /** The root page of the maker's web site. */
    juce::URL makerSite();

    /** Opens a web address; the plug-in's own launches the default browser. */
    using BrowserLauncher = std::function<void (const juce::URL&)>;

    /** Opens the address in the system's default browser, ignoring failure. */
    void launchInDefaultBrowser (const juce::URL&);

    /** Shows the prompt when an update is flagged, launching the maker's site only when the
        user accepts, then in every case the about box. Returns at once; the windows run on
        the message thread. While one of them is open, brings that one to the front instead.
    */
    void show (bool updateFlagged, const juce::String& displayLanguage, BrowserLauncher);
}

} // namespace casmira
