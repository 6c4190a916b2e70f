#include "editor/InterfaceTypeface.h"

namespace casmira
{

namespace InterfaceTypeface
{
    namespace
    {
        // Families that carry Simplified Chinese, or Japanese, glyphs in files the framework can
        // load on systems without the preferred typeface (font collections are not among them).
        const char* const chineseSubstitutes[] = { "Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC",
                                                   "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback" };

        const char* const japaneseSubstitutes[] = { "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP",
                                                    "IPAexGothic", "IPAPGothic", "IPAGothic", "TakaoPGothic",
                                                    "VL PGothic", "Droid Sans Fallback" };

        bool isChinese (const juce::String& language)   { return language.startsWith ("zh"); }
        bool isJapanese (const juce::String& language)  { return language.startsWith ("ja"); }
    }

    juce::String preferredFor (const juce::String& displayLanguage)
    {
        if (isChinese (displayLanguage))
            return "Microsoft YaHei UI";

        if (isJapanese (displayLanguage))
            return "Meiryo UI";

        return {};
    }

    juce::String chooseFor (const juce::String& displayLanguage, const juce::StringArray& installedFamilies)
    {
        const auto preferred = preferredFor (displayLanguage);

        if (preferred.isEmpty())
            return {};

        juce::StringArray candidates (preferred);

        if (isChinese (displayLanguage))
            candidates.addArray (juce::StringArray (chineseSubstitutes, juce::numElementsInArray (chineseSubstitutes)));
        else
            candidates.addArray (juce::StringArray (japaneseSubstitutes, juce::numElementsInArray (japaneseSubstitutes)));

        for (const auto& candidate : candidates)
        {
            const auto index = installedFamilies.indexOf (candidate, true);

            // The framework matches family names exactly, so hand back the installed spelling.
            if (index >= 0)
                return installedFamilies[index];
        }

        return {};
    }

    void applyFor (const juce::String& displayLanguage)
    {
        if (preferredFor (displayLanguage).isEmpty())
            return;

        const auto chosen = chooseFor (displayLanguage, juce::Font::findAllTypefaceNames());

        if (chosen.isNotEmpty())
            juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (chosen);
    }
}

} // namespace casmira
