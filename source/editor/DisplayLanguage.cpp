/*
 * Turns the process's locale into a short language code: on Linux and BSD from the locale
 * environment variables, elsewhere from JUCE's display language. fromLocaleEnvironment picks one
 * locale name and hands it to fromLocaleName, which strips and normalises it.
 */
#include "editor/DisplayLanguage.h"

namespace casmira
{

namespace DisplayLanguage
{
    namespace
    {
        bool isPlainLocale (const juce::String& name)
        {
            return name == "C" || name == "POSIX" || name.startsWith ("C.");
        }
    }

    juce::String fromLocaleName (const juce::String& localeName)
    {
        // Drops the codeset and the modifier first, so "zh_CN.UTF-8@stroke" becomes "zh_CN".
        const auto name = localeName.upToFirstOccurrenceOf (".", false, false)
                              .upToFirstOccurrenceOf ("@", false, false)
                              .trim();

        // The plain test looks at the whole name rather than the stripped one, so "C.UTF-8" also
        // gives "en".
        if (name.isEmpty() || isPlainLocale (localeName.trim()))
            return "en";

        const auto separator = name.indexOfAnyOf ("_-");

        if (separator < 0)
            return name.toLowerCase();

        const auto language = name.substring (0, separator).toLowerCase();
        const auto region = name.substring (separator + 1).toUpperCase();

        // A trailing separator, as in "pt_", leaves the bare language "pt".
        return region.isEmpty() ? language : language + "-" + region;
    }

    juce::String fromLocaleEnvironment (const EnvironmentLookup& lookup)
    {
        juce::String locale;

        for (auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            locale = lookup (name).trim();

            if (locale.isNotEmpty())
                break;
        }

        // LANGUAGE is a priority list, but message catalogues ignore it under the C locale.
        if (locale.isNotEmpty() && ! isPlainLocale (locale))
        {
            juce::StringArray preferences;
            // Empty entries are dropped, so "::fr:de" gives "fr".
            preferences.addTokens (lookup ("LANGUAGE"), ":", {});
            preferences.removeEmptyStrings();

            if (! preferences.isEmpty())
                return fromLocaleName (preferences[0]);
        }

        // When no variable is set, the locale is empty and the result is "en".
        return fromLocaleName (locale);
    }

    juce::String current()
    {
#if JUCE_LINUX || JUCE_BSD
        return fromLocaleEnvironment ([] (const char* name) {
            return juce::SystemStats::getEnvironmentVariable (name, {});
        });
#else
        return juce::SystemStats::getDisplayLanguage();
#endif
    }
}

} // namespace casmira
