#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace casmira
{

//==============================================================================
/**
    The user-interface language as a code such as "ja-JP", "zh-CN" or "en-US":
    language in lower case, then a hyphen and the region in upper case when there
    is one; "en" when nothing is set.

    On Linux juce::SystemStats::getDisplayLanguage names languages in words ("Japanese-Japan"), which the
    editor's "ja" and "zh" tests would never match, so there the code is read from
    the locale the desktop session sets, the way message catalogues pick theirs.
*/
namespace DisplayLanguage
{
    /** Reads one environment variable; an unset variable reads as empty. */
    using EnvironmentLookup = std::function<juce::String (const char* name)>;

    /** The language the locale variables ask for: LANGUAGE (its first entry) unless the
        locale is C or POSIX, then LC_ALL, LC_MESSAGES and LANG, the first one set counting.
    */
    juce::String fromLocaleEnvironment (const EnvironmentLookup& lookup);

    /** Turns a locale name such as "zh_CN.UTF-8@stroke" into "zh-CN"; C and POSIX give "en". */
    juce::String fromLocaleName (const juce::String& localeName);

    /** The display language of this process, read afresh at each call. */
    juce::String current();
}

} // namespace casmira
