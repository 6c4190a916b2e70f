#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace casmira
{

//==============================================================================
/**
    The process-wide default sans-serif typeface that the editor picks for Chinese and
    Japanese display languages, so the dialogs' texts come out in a typeface that has
    their glyphs.
*/
namespace InterfaceTypeface
{
    /** The typeface the plug-in names for a display language: "Microsoft YaHei UI" when it
        begins with "zh", else "Meiryo UI" when it begins with "ja", else none (empty).
    */
    juce::String preferredFor (const juce::String& displayLanguage);

    /** What to set for a display language, given the typeface families installed: the
        preferred typeface when installed, else the first installed family known to carry every
        glyph of the dialogs' texts in that language, Latin letters and digits included, else
        empty, meaning leave the default alone. The framework draws no text at all in a family
        the system lacks, so an absent name is never chosen.
    */
    juce::String chooseFor (const juce::String& displayLanguage, const juce::StringArray& installedFamilies);

    /** The typeface families the editor can set: those juce::Font finds by name, and those
        it can load from a font collection on this system.
    */
    juce::StringArray installedFamilies();

    /** Sets the chosen typeface on juce::LookAndFeel's default; changes nothing when
        none is chosen. A family that ships only in a font collection, which juce::Font's
        font-file scan passes over, is loaded from the collection file and set as the typeface
        itself. The setting is never undone.
    */
    void applyFor (const juce::String& displayLanguage);
}

} // namespace casmira
