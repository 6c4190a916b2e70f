/*
 * Picks a default sans-serif typeface for Chinese and Japanese display languages and installs it
 * on the default juce::LookAndFeel. applyFor drives the rest. preferredFor screens out other
 * languages. The font-collection families found in the font folders are added to the names
 * juce::Font reports; those folders are walked once per process and the result is cached.
 * chooseFor takes the first installed candidate in preference order. The result is then set either
 * by name or, for a collection-only family, as a typeface loaded from the file.
 */
#include "editor/InterfaceTypeface.h"

#include <vector>

namespace casmira
{

namespace InterfaceTypeface
{
    namespace
    {
        // Families that carry every glyph of the dialogs' texts in Simplified Chinese, or in
        // Japanese, Latin letters included, for systems without the preferred typeface.
        const char* const chineseSubstitutes[] = { "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                                                   "Source Han Sans SC", "Unifont" };

        // Order is preference: chooseFor returns the first entry installed, so with VL PGothic and
        // IPAGothic both present, VL PGothic wins.
        const char* const japaneseSubstitutes[] = { "IPAexGothic", "VL PGothic", "IPAPGothic", "IPAGothic",
                                                    "TakaoPGothic", "Noto Sans CJK JP", "Noto Sans JP",
                                                    "Source Han Sans JP" };

        /** A family that ships only in a font collection, which juce::Font's font-file scan passes
            over; it is loaded from the collection's first face instead.
        */
        struct CollectionFamily
        {
            const char* family;
            const char* fileName;
        };

        const CollectionFamily collectionFamilies[] = { { "WenQuanYi Micro Hei", "wqy-microhei.ttc" } };

        juce::File findFontFile (const juce::String& fileName)
        {
            const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

            // Searched in this order, system folders before the user's, each recursively; the
            // first folder holding a matching file decides.
            for (const auto& folder : { juce::File ("/usr/share/fonts"), juce::File ("/usr/local/share/fonts"),
                                        home.getChildFile (".local/share/fonts"), home.getChildFile (".fonts") })
            {
                if (! folder.isDirectory())
                    continue;

                const auto found = folder.findChildFiles (juce::File::findFiles, true, fileName);

                if (! found.isEmpty())
                    return found.getFirst();
            }

            // An empty File, whose existsAsFile is false, so the caller drops the family.
            return {};
        }

        /** The collection families whose files are on this system, with their files. The font
            folders are walked once per process, not at every opening of an editor.
        */
        const std::vector<std::pair<juce::String, juce::File>>& installedCollectionFamilies()
        {
            // Initialised once, thread-safely; fonts installed after the first call go unseen
            // until the process restarts.
            static const auto installed = [] {
                std::vector<std::pair<juce::String, juce::File>> found;

                for (const auto& collection : collectionFamilies)
                {
                    const auto file = findFontFile (collection.fileName);

                    if (file.existsAsFile())
                        found.emplace_back (collection.family, file);
                }

                return found;
            }();

            return installed;
        }

        juce::StringArray withCollections (juce::StringArray families, const std::vector<std::pair<juce::String, juce::File>>& collections)
        {
            // A family juce::Font already lists under the same spelling is not added twice.
            for (const auto& collection : collections)
                families.addIfNotAlreadyThere (collection.first);

            return families;
        }

        juce::Typeface::Ptr loadFirstFace (const juce::File& collection)
        {
            juce::MemoryBlock data;

            // An unreadable or empty file gives a null typeface, which applyFor treats as nothing
            // to set.
            if (! collection.loadFileAsData (data) || data.isEmpty())
                return {};

            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }

        bool isChinese (const juce::String& language) { return language.startsWith ("zh"); }
        bool isJapanese (const juce::String& language) { return language.startsWith ("ja"); }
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
            // The true argument ignores case: an installed "noto sans sc" matches the candidate
            // "Noto Sans SC", and the installed spelling is returned.
            const auto index = installedFamilies.indexOf (candidate, true);

            // The framework matches family names exactly, so hand back the installed spelling.
            if (index >= 0)
                return installedFamilies[index];
        }

        return {};
    }

    juce::StringArray installedFamilies()
    {
        return withCollections (juce::Font::findAllTypefaceNames(), installedCollectionFamilies());
    }

    void applyFor (const juce::String& displayLanguage)
    {
        if (preferredFor (displayLanguage).isEmpty())
            return;

        auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
        // Kept apart from the merged list so the loop below can tell a collection-only family from
        // one juce::Font finds by name.
        const auto scanned = juce::Font::findAllTypefaceNames();
        const auto collections = installedCollectionFamilies();
        const auto chosen = chooseFor (displayLanguage, withCollections (scanned, collections));

        if (chosen.isEmpty())
            return;

        for (const auto& collection : collections)
        {
            // Only a chosen family missing from the scan needs loading from its file; a scanned
            // one falls through to being set by name.
            if (collection.first != chosen || scanned.contains (chosen))
                continue;

            // Loaded once per look-and-feel: the look keeps the typeface for every later editor.
            if (look.getTypefaceForFont (juce::Font())->getName() == chosen)
                return;

            if (auto typeface = loadFirstFace (collection.second))
                look.setDefaultSansSerifTypeface (typeface);

            // Returns even when loading failed, leaving the look as it was rather than naming a
            // family juce::Font cannot find.
            return;
        }

        // Clears any typeface object an earlier call set from a collection file, so the name set
        // next is what the look uses.
        look.setDefaultSansSerifTypeface (nullptr);
        look.setDefaultSansSerifTypefaceName (chosen);
    }
}

} // namespace casmira
