// The display language code the editor and its dialogs test, and the typeface chosen from it.
#include "EditorTestSupport.h"
#include "editor/AboutBox.h"
#include "editor/DisplayLanguage.h"
#include "editor/InterfaceTypeface.h"

#include <map>

namespace casmira::test
{

namespace
{
    using Environment = std::map<std::string, std::string>;

    // Builds the language code from a made-up environment: the lookup DisplayLanguage calls for
    // each variable name returns the map's value, or an empty string for a name the map lacks, so
    // an absent variable and one set to empty look the same to it.
    juce::String languageOf (const Environment& environment)
    {
        return DisplayLanguage::fromLocaleEnvironment ([&environment] (const char* name) {
            const auto found = environment.find (name);
            return found == environment.end() ? juce::String() : juce::String (found->second);
        });
    }

    /** How many pixels a text leaves on a white image, drawn in the default sans-serif font. */
    int inkOf (const juce::String& text)
    {
        // The image starts cleared and is then filled white, and the text is drawn left-aligned
        // and vertically centred across the whole 240 by 40 area, so at most 9600 pixels can
        // count.
        juce::Image image (juce::Image::RGB, 240, 40, true);
        {
            // The Graphics object lives in its own block so that drawing has ended before the
            // pixels are read back.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            g.setFont (juce::Font (24.0f));
            g.drawText (text, image.getBounds(), juce::Justification::centredLeft);
        }

        // A pixel counts as ink when its brightness is under 0.5. On the white background that is
        // only what the text drew, so an empty text, or one the font draws nothing for, gives 0.
        int ink = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;

        return ink;
    }
}

//==============================================================================
TEST (DisplayLanguage, LocaleNamesBecomeLanguageAndRegionCodes)
{
    // Each pair is a locale name and the code it must give. The part before any '.' or '@' is
    // kept, with '_' turned to '-'. "C", "C.UTF-8", "POSIX" and the empty name all give "en".
    const std::pair<const char*, const char*> cases[] = {
        { "ja_JP.UTF-8", "ja-JP" },
        { "zh_CN.UTF-8", "zh-CN" },
        { "zh_TW.Big5", "zh-TW" },
        { "en_US.UTF-8", "en-US" },
        { "de_DE@euro", "de-DE" },
        { "sr_RS.UTF-8@latin", "sr-RS" },
        { "ja", "ja" },
        { "C", "en" },
        { "C.UTF-8", "en" },
        { "POSIX", "en" },
        { "", "en" },
    };

    for (const auto& [locale, code] : cases)
        EXPECT_EQ (DisplayLanguage::fromLocaleName (locale), code) << locale;
}

TEST (DisplayLanguage, LocaleVariablesCountInTheirUsualPrecedence)
{
    // The cases set the order. LC_ALL beats LC_MESSAGES, which beats LANG. A non-empty LANGUAGE
    // list beats LANG, and its first non-empty entry wins, so ":ja_JP" skips the empty first entry
    // and gives "ja-JP". LANGUAGE alone leaves the locale at C, so it gives "en".
    const std::pair<Environment, const char*> cases[] = {
        { {}, "en" },
        { { { "LANG", "ja_JP.UTF-8" } }, "ja-JP" },
        { { { "LANG", "en_US.UTF-8" }, { "LC_MESSAGES", "zh_CN.UTF-8" } }, "zh-CN" },
        { { { "LC_MESSAGES", "zh_CN.UTF-8" }, { "LC_ALL", "ja_JP.UTF-8" } }, "ja-JP" },
        { { { "LANG", "en_US.UTF-8" }, { "LANGUAGE", "zh_TW:ja:en" } }, "zh-TW" },
        { { { "LANG", "en_US.UTF-8" }, { "LANGUAGE", ":ja_JP" } }, "ja-JP" },
        { { { "LANG", "de_DE.UTF-8" }, { "LANGUAGE", "" } }, "de-DE" },
        // Under the C locale the LANGUAGE list is ignored, as message catalogues do.
        { { { "LC_ALL", "C" }, { "LANGUAGE", "ja" } }, "en" },
        { { { "LANGUAGE", "ja" } }, "en" },
    };

    for (const auto& [environment, code] : cases)
        EXPECT_EQ (languageOf (environment), code);
}

//==============================================================================
TEST (InterfaceTypeface, TheNamedTypefaceWhenInstalledElseOneWithTheGlyphsElseNoChange)
{
    // Four made-up installed-font lists: one holding the named typefaces, one holding only
    // substitutes with the glyphs, one Latin-only, and one whose only other font is not picked for
    // either language.
    const juce::StringArray withNamed { "DejaVu Sans", "Meiryo UI", "Microsoft YaHei UI", "Droid Sans Fallback" };
    const juce::StringArray withSubstitutes { "DejaVu Sans", "Droid Sans Fallback", "IPAGothic", "WenQuanYi Micro Hei" };
    const juce::StringArray latinOnly { "DejaVu Sans", "Liberation Sans" };
    const juce::StringArray withoutLatin { "DejaVu Sans", "Droid Sans Fallback" };

    // Case holds a reference to one of the lists above, so those lists must outlive the array;
    // they do, being declared first in the same scope.
    struct Case
    {
        const char* language;
        const juce::StringArray& installed;
        const char* chosen;
    };

    // Chinese for both regions takes the same typeface. Other languages get the empty string,
    // meaning leave the default alone, and so does "JA-JP", so codes must match case exactly.
    const Case cases[] = {
        { "zh-CN", withNamed, "Microsoft YaHei UI" },
        { "zh-TW", withNamed, "Microsoft YaHei UI" },
        { "ja-JP", withNamed, "Meiryo UI" },
        { "zh-CN", withSubstitutes, "WenQuanYi Micro Hei" },
        { "ja-JP", withSubstitutes, "IPAGothic" },
        { "zh-CN", latinOnly, "" },
        { "ja-JP", latinOnly, "" },
        { "zh-CN", withoutLatin, "" },
        { "ja-JP", withoutLatin, "" },
        { "en-US", withNamed, "" },
        { "de-DE", withNamed, "" },
        { "ko-KR", withNamed, "" },
        { "JA-JP", withNamed, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (InterfaceTypeface::chooseFor (c.language, c.installed), c.chosen) << c.language;

    // The framework matches family names exactly, so the installed spelling is what gets set.
    EXPECT_EQ (InterfaceTypeface::chooseFor ("ja-JP", { "ipagothic" }), "ipagothic");
}

TEST (InterfaceTypeface, ChineseAndJapaneseNeverLeaveTheDefaultFontBlank)
{
    ScopedDefaultSansSerif restorer;
    // This is the baseline: more than 50 dark pixels shows that the default font draws this Latin
    // text at all, before any language changes it.
    const auto latinInk = inkOf ("Version:2.5.4");
    ASSERT_GT (latinInk, 50);

    for (const auto* language : { "zh-CN", "ja-JP" })
    {
        SCOPED_TRACE (language);
        InterfaceTypeface::applyFor (language);

        EXPECT_GT (inkOf ("Version:2.5.4"), 50);

        // chooseFor is asked with the families really installed here. An empty answer means
        // applyFor kept the default, so only the Latin text above is checked.
        if (InterfaceTypeface::chooseFor (language, InterfaceTypeface::installedFamilies()).isEmpty())
            continue; // No typeface with these glyphs is installed; the default stays.

        // With a chosen typeface set, the escaped UTF-8 text must also leave more than 50 dark
        // pixels.
        EXPECT_GT (inkOf (juce::String (juce::CharPointer_UTF8 ("\xe3\x81\xaf\xe3\x81\x84 \xe6\x98\xaf\xe7\x9a\x84"))), 50)
            << "set " << defaultSansSerifFamily();
    }
}

TEST (InterfaceTypeface, OtherLanguagesLeaveTheDefaultAlone)
{
    // The test starts from a known default family so that any change applyFor makes is seen. Each
    // code here, the empty one included, must leave that family as set.
    ScopedDefaultSansSerif restorer ("DejaVu Sans");

    for (const auto* language : { "en-US", "de-DE", "ko-KR", "en", "" })
    {
        InterfaceTypeface::applyFor (language);
        EXPECT_EQ (defaultSansSerifFamily(), "DejaVu Sans") << language;
    }
}

//==============================================================================
namespace
{
    /** Every text a dialog shows in this language: both windows and their buttons, and the
        framework's warning box for an unexpected parameter.
    */
    juce::String dialogTextsIn (AboutBox::Language language)
    {
        const auto prompt = AboutBox::promptTextsFor (language);
        const auto about = AboutBox::aboutTextsFor (language);

        // Only which characters appear matters, so the pieces are joined without separators. The
        // framework's own warning-box strings are included because that box draws with the same
        // default font.
        return prompt.title + prompt.message + prompt.acceptButton + prompt.declineButton
               + about.title + about.message + AboutBox::okButtonText()
               + "ParamError" + "paramID : dbEnable dbMain dbVocal" + "OK";
    }

    /** The characters the typeface draws with its missing-glyph glyph, or not at all. */
    juce::String charactersWithoutAGlyph (juce::Typeface& typeface, const juce::String& text)
    {
        // The outline of a code point no font maps is the typeface's missing-glyph shape.
        // Comparing each character's outline, as a string, against it tells a real glyph from the
        // fallback.
        juce::Path missing;
        typeface.getOutlineForGlyph (0x10fffd, missing); // a private-use point no font maps
        const auto missingShape = missing.toString();

        juce::String without;

        // Each character is judged once: newlines are skipped, and a character already recorded is
        // not tested again. So "OK" appearing twice can add 'O' and 'K' once each.
        for (auto c : text)
        {
            if (c == '\n' || without.containsChar (c))
                continue;

            juce::Path outline;
            const auto found = typeface.getOutlineForGlyph ((int) c, outline);
            const auto shape = outline.toString();

            // A real space has an empty outline, so a space only fails when it is not found or
            // draws the missing shape. Any other character needs a non-empty outline that differs
            // from that shape.
            const auto hasGlyph = c == ' ' ? found && (shape.isEmpty() || shape != missingShape)
                                           : found && ! outline.isEmpty() && shape != missingShape;

            if (! hasGlyph)
                without += c;
        }

        return without;
    }
}

TEST (InterfaceTypeface, EveryCharacterOfTheDialogsHasAGlyphInTheTypefaceThatDrawsIt)
{
    using AboutBox::Language;
    ScopedDefaultSansSerif restorer;

    // Each display language code is paired with the dialog language whose texts must draw in the
    // typeface applyFor sets for it.
    const std::pair<const char*, Language> cases[] = {
        { "en-US", Language::english },
        { "ja-JP", Language::japanese },
        { "zh-CN", Language::chinese },
    };

    for (const auto& [displayLanguage, language] : cases)
    {
        SCOPED_TRACE (displayLanguage);
        InterfaceTypeface::applyFor (displayLanguage);

        // The alert windows draw their titles in bold and everything else plain.
        for (const auto& font : { juce::Font (15.0f), juce::Font (15.0f, juce::Font::bold) })
        {
            // After applyFor, this is the typeface the fonts resolve to, which is the one the
            // dialogs would draw with.
            auto typeface = font.getTypefacePtr();
            ASSERT_NE (typeface, nullptr);

            EXPECT_EQ (charactersWithoutAGlyph (*typeface, dialogTextsIn (language)), juce::String())
                << "drawn in " << typeface->getName() << (font.isBold() ? " bold" : "");
        }
    }
}

} // namespace casmira::test
