// Records built to hurt, handed to the built binary the way a host restores a project: through
// effSetChunk. None may crash, hang or leave a value outside its range; a refused record changes
// nothing. Also run under AddressSanitizer and UndefinedBehaviorSanitizer.

#include "StateTestSupport.h"
#include "RawVstPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>

namespace casmira::test
{

namespace
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    std::string repeated (const std::string& piece, size_t times)
    {
        std::string text;
        text.reserve (piece.size() * times);

        for (size_t i = 0; i < times; ++i)
            text += piece;

        return text;
    }

    std::string settings (const std::string& attributes, const std::string& content = {})
    {
        return declaration + "<MYPLUGINSETTINGS " + attributes
               + (content.empty() ? "/>" : ">" + content + "</MYPLUGINSETTINGS>");
    }

    std::string nested (size_t depth)
    {
        return declaration + "<MYPLUGINSETTINGS dbMain=\"0.8\">" + repeated ("<a>", depth) + repeated ("</a>", depth)
               + "</MYPLUGINSETTINGS>";
    }

    std::string entityDeclaredAndUsed (size_t references)
    {
        return "<!DOCTYPE MYPLUGINSETTINGS [<!ENTITY a \"0\">]><MYPLUGINSETTINGS dbEnable=\"0\" dbMain=\""
               + repeated ("&a;", references) + "\" dbVocal=\"1\"/>";
    }

    /** The built plug-in, restored through the host's route and read back through it. */
    struct BinaryUnderTest
    {
        BinaryUnderTest()
        {
            std::string error;
            plugin = RawVstPlugin::load (CASMIRA_PLUGIN_BINARY, error);
            EXPECT_NE (plugin, nullptr) << error;
        }

        void setChunk (const std::string& text)
        {
            auto block = wellFormedBlock (text);
            setChunk (block);
        }

        void setChunk (Bytes& block)
        {
            plugin->dispatch (Vst2::effSetChunk, 0, (Vst2::VstIntPtr) block.size(), block.data());
        }

        std::vector<float> values()
        {
            return { plugin->getParameter (0), plugin->getParameter (1), plugin->getParameter (2) };
        }

        std::unique_ptr<RawVstPlugin> plugin;
    };

    struct Case
    {
        const char* name;
        std::function<std::string()> text;
        std::optional<std::vector<float>> restored; // none: refused, nothing changes
    };
}

//==============================================================================
TEST (HostileStateRecord, IsRefusedOrRestoredWithinRangeThroughTheBinary)
{
    // Held before each record: every value differs from what the records below would set.
    const std::vector<float> held { 1.0f, 0.25f, 0.0f };

    const Case cases[] = {
        { "self-referencing entity",
          [] { return std::string ("<!DOCTYPE MYPLUGINSETTINGS [<!ENTITY a \"x&a;\">]><MYPLUGINSETTINGS dbMain=\"&a;\"/>"); },
          std::nullopt },
        { "entity referenced 30,000 times", [] { return entityDeclaredAndUsed (30000); }, std::nullopt },
        { "entity declared in small letters", [] { return "<!doctype x [<!entity a \"1\">]>" + settings ("dbMain=\"&a;\""); }, std::nullopt },
        { "document type without entities", [] { return "<!DOCTYPE MYPLUGINSETTINGS>" + settings ("dbMain=\"0.8\""); }, std::nullopt },
        { "declaration inside the element", [] { return settings ("dbMain=\"0.8\"", "<!ENTITY a \"1\">"); }, std::nullopt },
        { "30,000 nested elements", [] { return nested (30000); }, std::nullopt },
        { "17 nested elements", [] { return nested (16); }, std::nullopt },
        { "depth hidden behind a stray quote", [] { return settings ("dbMain=\"0.8\"", "<a \">" + repeated ("<b>", 100000) + repeated ("</b>", 100000)); },
          std::nullopt },
        { "depth hidden behind quoted />", [] { return settings ("x=\"" + repeated ("/>", 50) + "\" dbMain=\"0.8\"", repeated ("<a>", 40) + repeated ("</a>", 40)); },
          std::nullopt },
        { "a few nested children", [] { return nested (5); }, std::vector<float> { 1.0f, 0.8f, 0.0f } },
        { "comment and character data", [] { return settings ("dbMain=\"0.8\"", "<!-- <!DOCTYPE x> --><![CDATA[<!ENTITY]]>"); },
          std::vector<float> { 1.0f, 0.8f, 0.0f } },
        { "exponent beyond any integer", [] { return settings ("dbEnable=\"0\" dbMain=\"1e99999999999\" dbVocal=\"1e-99999999999\""); },
          std::vector<float> { 0.0f, 0.25f, 0.0f } },
        { "exponent with many leading zeros", [] { return settings ("dbMain=\"8e-0000000000000000001\""); }, std::vector<float> { 1.0f, 0.8f, 0.0f } },
        { "switches infinite", [] { return settings ("dbEnable=\"-inf\" dbMain=\"0.5\" dbVocal=\"inf\""); },
          std::vector<float> { 0.0f, 0.5f, 1.0f } },
        { "switches beyond a float", [] { return settings ("dbEnable=\"-1e39\" dbMain=\"0.5\" dbVocal=\"1e39\""); },
          std::vector<float> { 0.0f, 0.5f, 1.0f } },
        { "values not a number", [] { return settings ("dbEnable=\"nan\" dbMain=\"NaN\" dbVocal=\"-nan\""); },
          std::vector<float> { 1.0f, 0.25f, 0.0f } },
        { "64 references in attributes", [] { return settings ("x=\"" + repeated ("&amp;", 63) + "\" dbMain=\"&#48;.8\""); },
          std::vector<float> { 1.0f, 0.8f, 0.0f } },
        { "65 references in attributes", [] { return settings ("x=\"" + repeated ("&amp;", 64) + "\" dbMain=\"&#48;.8\""); },
          std::nullopt },
        { "level as character references", [] { return settings ("dbMain=\"&#48;&#x2e;&#56;\""); }, std::vector<float> { 1.0f, 0.8f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        BinaryUnderTest binary;
        ASSERT_NE (binary.plugin, nullptr);
        binary.plugin->setParameter (1, 0.25f);
        ASSERT_EQ (binary.values(), held);

        binary.setChunk (c.text());

        const auto actual = binary.values();
        const auto& expected = c.restored.has_value() ? *c.restored : held;

        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (actual[i], expected[i]) << "parameter " << i;
    }
}

// Whatever its shape, a record costs work in proportion to its size: twenty times the size may
// cost about twenty times the work, not four hundred. The work is this thread's CPU time, which
// neither the speed of the machine nor the time spent waiting for a core can bend.
TEST (HostileStateRecord, CostsWorkInProportionToItsSize)
{
    struct Shape
    {
        const char* name;
        std::function<std::string (size_t pieces)> text;
    };

    const Shape shapes[] = {
        { "entity declared and referenced", [] (size_t n) { return entityDeclaredAndUsed (n); } },
        { "elements nested", [] (size_t n) { return nested (n); } },
        { "references in an attribute", [] (size_t n) { return settings ("dbMain=\"" + repeated ("&amp;", n) + "\""); } },
        { "character references", [] (size_t n) { return settings ("dbMain=\"" + repeated ("&#48;", n) + "\""); } },
        { "attributes", [] (size_t n) { return settings (repeated ("a=\"1\" ", n) + "dbMain=\"0.8\""); } },
        { "digits of one number", [] (size_t n) { return settings ("dbMain=\"0." + repeated ("12345", n) + "e-3\""); } },
        { "sibling elements", [] (size_t n) { return settings ("dbMain=\"0.8\"", repeated ("<c x=\"1\"/>", n)); } },
        { "text", [] (size_t n) { return settings ("dbMain=\"0.8\"", repeated ("text ", n)); } },
        { "references in text", [] (size_t n) { return settings ("dbMain=\"0.8\"", repeated ("&lt;", n)); } },
        { "comments", [] (size_t n) { return settings ("dbMain=\"0.8\"", repeated ("<!---->", n)); } },
        { "references after a comment in the tag", [] (size_t n) { return declaration + "<MYPLUGINSETTINGS <!-- --> dbMain=\"" + repeated ("&amp;", n) + "\"/>"; } },
    };

    BinaryUnderTest binary;
    ASSERT_NE (binary.plugin, nullptr);

    const auto cpuSeconds = [] {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    };

    // A restore quicker than the clock can tell would read as nothing and inflate the ratio: each
    // measurement repeats the restore until far more time than the clock's resolution has passed.
    timespec resolution {};
    clock_getres (CLOCK_THREAD_CPUTIME_ID, &resolution);
    const auto shortestSpan = std::max (0.02, 100.0 * ((double) resolution.tv_sec + (double) resolution.tv_nsec * 1.0e-9));

    const auto secondsPerRestore = [&] (const std::string& text) {
        auto block = wellFormedBlock (text);
        auto best = 1.0e9;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto start = cpuSeconds();
            auto spent = 0.0;
            int restores = 0;

            do
            {
                binary.setChunk (block);
                ++restores;
                spent = cpuSeconds() - start;
            } while (spent < shortestSpan);

            best = std::min (best, spent / restores);
        }

        return best;
    };

    for (const auto& shape : shapes)
    {
        // About 50 KB against about 1 MB. Linear shapes measure 19 to 30; the parser's quadratic
        // cost on unlimited references measures 230 to 270, so the bound lies far from both.
        const auto small = shape.text (10000);
        const auto large = shape.text (200000);
        const auto smallSeconds = secondsPerRestore (small);
        const auto largeSeconds = secondsPerRestore (large);

        EXPECT_LT (largeSeconds / smallSeconds, 80.0)
            << shape.name << ": " << small.size() << " bytes in " << smallSeconds << " s, "
            << large.size() << " bytes in " << largeSeconds << " s of CPU time";
    }
}

} // namespace casmira::test
