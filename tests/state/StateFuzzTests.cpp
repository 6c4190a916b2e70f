// Damaged and hostile records: thousands of mutated, truncated and random blocks. Each one is
// checked against the reading steps worked through independently here: a block is either
// rejected untouched or restored to exactly the values its element holds, and no parameter
// ever holds not-a-number. Run under the sanitizers this also proves no byte outside the
// given size is read.

#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <random>

namespace casmira::test
{

namespace
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    std::uint32_t readLittleEndian (const Bytes& bytes, size_t offset)
    {
        return (std::uint32_t) bytes[offset] | ((std::uint32_t) bytes[offset + 1] << 8)
               | ((std::uint32_t) bytes[offset + 2] << 16) | ((std::uint32_t) bytes[offset + 3] << 24);
    }

    struct Restore
    {
        Values handedOver, held;
    };

    /** The reading steps: what a block hands to each parameter and what they then hold, or
        nothing when it is rejected.
    */
    std::optional<Restore> predictRestore (const Bytes& bytes, const CasmiraAudioProcessor& processor, Values before)
    {
        // A block must be longer than the 8 header bytes (4 for the magic, 4 for the length) so
        // that it holds at least one text byte. The magic is compared as a little-endian number,
        // so the same four bytes in the other order are rejected.
        if (bytes.size() <= 8 || readLittleEndian (bytes, 0) != 0x21324356)
            return std::nullopt;

        // Reading the length as signed makes any value with bit 31 set negative, so 0x80000000 and
        // 0xFFFFFFFF are rejected by the same test as 0.
        const auto length = (std::int32_t) readLittleEndian (bytes, 4);

        if (length <= 0)
            return std::nullopt;

        // The text is the shorter of the declared length and the bytes after the header. For
        // example, a length of 4000 with 97 bytes after the header gives 97, so a length beyond
        // the data is not a reason to reject.
        auto available = std::min ((size_t) length, bytes.size() - 8);
        const auto* text = reinterpret_cast<const char*> (bytes.data()) + 8;

        // A zero byte inside that span ends the text early, so anything after it, such as "<junk",
        // is never seen by the parser.
        for (size_t i = 0; i < available; ++i)
        {
            if (text[i] == 0)
            {
                available = i;
                break;
            }
        }

        // Text that is not UTF-8 is never parsed: the framework's parser can run past its end.
        if (! juce::CharPointer_UTF8::isValidString (text, (int) available))
            return std::nullopt;

        // A record cut short ends inside a tag.
        auto end = available;
        // Trailing white space is stepped over before looking for the final '>'. A text ending in
        // "/>\r\n\t" is kept, while one cut inside a tag or its quotes ends in some other
        // character and is rejected.
        while (end > 0 && std::isspace ((unsigned char) text[end - 1]))
            --end;

        if (end == 0 || text[end - 1] != '>')
            return std::nullopt;

        // Declarations are refused: entities can make the parser recurse or rescan without end.
        const std::string content (text, available);

        // Every "<!" followed by a letter rejects the block, which covers DOCTYPE and ENTITY. A
        // comment starts "<!--", where the third character is '-', so comments pass.
        for (auto bang = content.find ("<!"); bang != std::string::npos; bang = content.find ("<!", bang + 1))
            if (bang + 2 < content.size() && std::isalpha ((unsigned char) content[bang + 2]))
                return std::nullopt;

        // Only the available bytes are parsed, so a zero byte or a short length cuts the text
        // before it reaches the parser.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) available));

        // The tag is matched without regard to case, so "mypluginsettings" is read but
        // "MYPLUGINSETTINGZ" is not. A null result, when no element was found, also rejects.
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("MYPLUGINSETTINGS"))
            return std::nullopt;

        // What is handed over always lies within the parameters' range.
        const auto read = [&xml] (const char* name, double fallback) {
            // A missing attribute gives the fallback. NaN is then replaced by the same fallback,
            // and jlimit clamps the result, so "inf" becomes 1 and "-inf" becomes 0.
            const auto value = xml->getDoubleAttribute (name, fallback);
            return juce::jlimit (0.0, 1.0, std::isnan (value) ? fallback : value);
        };

        Restore restore;
        // A switch falls back to its current value rounded at 0.5: a held 0.7 gives 1.0 and 0.3
        // gives 0.0. The level falls back to its current value unchanged.
        restore.handedOver.enable = (float) read ("dbEnable", before.enable >= 0.5f ? 1.0 : 0.0);
        restore.handedOver.level = (float) read ("dbMain", (double) before.level);
        restore.handedOver.vocal = (float) read ("dbVocal", before.vocal >= 0.5f ? 1.0 : 0.0);
        // The switches are held exactly as handed over. The level is asked of the processor
        // because the parameter snaps it to its grid.
        restore.held = restore.handedOver;
        restore.held.level = levelAsStored (processor, restore.handedOver.level);
        return restore;
    }

    //==============================================================================
    class RecordMutator
    {
    public:
        // A fixed seed gives the same sequence on every run, so an iteration number in a failure
        // message reproduces that record.
        explicit RecordMutator (std::uint32_t seed) : random (seed) {}

        // A draw from 0 to limit - 1. For a limit of 0 or less the range collapses to 0..0, so
        // below(0) returns 0 instead of forming an invalid range.
        int below (int limit) { return std::uniform_int_distribution<int> (0, std::max (0, limit - 1)) (random); }
        bool chance (int percent) { return below (100) < percent; }
        std::uint8_t anyByte() { return (std::uint8_t) below (256); }

        // The array size N is deduced from the argument, so the braced lists in this class can be
        // passed directly.
        template<typename T, size_t N>
        const T& pick (const T (&items)[N])
        {
            return items[(size_t) below ((int) N)];
        }

        // Exact 0 and 1 sit alongside in-between values and exactly 0.5, so the predicted fallback
        // rounding is exercised on both sides.
        float anySwitchValue() { return pick ({ 0.0f, 1.0f, 0.3f, 0.5f, 0.7f }); }

        std::string valueText()
        {
            // Tokens include not-a-number and infinity spellings, overflowing and underflowing
            // exponents, malformed numbers, entity references, raw high bytes, and characters that
            // break the quoting.
            static const char* const tokens[] = {
                "", "0", "1", "0.5", "0.123", "nan", "NaN", "-nan", "inf", "-inf", "1e999", "-1e999", "1e-400",
                "0x1", "1,5", " 0.5", "0.5 ", "+0.5", "--1", ".5", "5.", "e5", "2", "-3", "0.4567",
                "&amp;", "&#48;.5", "&#x0;", "&#xFFFFFFFF;", "&unknown;", "\xC3\xA9", "\xFF\xFE", "\xF0", "<", "&", "\"",
                "nananana", "infinity", "99999999999999999999999999999"
            };
            return pick (tokens);
        }

        std::string tag()
        {
            // The first three tags differ only in case and are accepted. The near misses, the
            // one-letter tag and the empty tag are rejected.
            static const char* const tags[] = { "MYPLUGINSETTINGS", "mypluginsettings", "MyPluginSettings",
                                                "MYPLUGINSETTINGZ", "MYPLUGINSETTING", "MYPLUGINSETTINGSS", "A", "" };
            return pick (tags);
        }

        /** A text built like the writer's, with attributes dropped, renamed, reordered or given odd values. */
        std::string recordText()
        {
            static const char* const names[] = { "dbEnable", "dbMain", "dbVocal" };
            std::vector<std::string> attributes;

            for (auto* name : names)
            {
                // Each of the three attributes is dropped with 10% chance, which makes
                // predictRestore use the held value for it.
                if (chance (10))
                    continue;

                // An upper-cased name is looked up by the same getDoubleAttribute call in
                // predictRestore, so both sides treat it alike.
                std::string attributeName = chance (5) ? juce::String (name).toUpperCase().toStdString() : std::string (name);
                // Sixty percent of values are multiples of 0.001 written by juce::String. The rest
                // are odd tokens.
                const auto value = chance (60) ? juce::String ((double) below (1001) / 1000.0).toStdString() : valueText();
                attributes.push_back (attributeName + "=\"" + value + "\"");
            }

            if (chance (10))
                attributes.push_back ("extra=\"" + valueText() + "\"");

            if (chance (10))
                std::shuffle (attributes.begin(), attributes.end(), random);

            std::string text = chance (80) ? declaration : std::string();

            // In 3% of records a document type declaration follows, which predictRestore always
            // rejects through its "<!" check.
            if (chance (3))
                text += pick ({ "<!DOCTYPE a [<!ENTITY e \"&e;\">]>", "<!DOCTYPE a SYSTEM \"/etc/passwd\">",
                                "<!DOCTYPE a [<!ENTITY a \"xx\"><!ENTITY b \"&a;&a;&a;&a;\">]>" });

            text += "<" + (chance (90) ? std::string ("MYPLUGINSETTINGS") : tag());

            for (auto& attribute : attributes)
                text += " " + attribute;

            // The child's dbMain must not count, because only the outer element's attributes are
            // read.
            text += chance (90) ? "/>" : "><CHILD dbMain=\"0.9\"/>x</MYPLUGINSETTINGS>";
            return text;
        }

        void mutate (Bytes& bytes)
        {
            // One of six mutations is chosen with equal chance. The default branch covers the
            // value 5.
            switch (below (6))
            {
                case 0: // flip a few bytes
                    // One to four bytes are overwritten. The emptiness check keeps an index from
                    // being drawn into an empty vector.
                    for (int n = 1 + below (4); --n >= 0 && ! bytes.empty();)
                        bytes[(size_t) below ((int) bytes.size())] = anyByte();
                    break;

                case 1: // truncate
                    // The new size runs from 0 to the current size inclusive, so both "truncate to
                    // nothing" and "leave unchanged" occur.
                    bytes.resize ((size_t) below ((int) bytes.size() + 1));
                    break;

                case 2: // another length field
                    if (bytes.size() >= 8)
                    {
                        // This assumes the text is followed by one zero byte, giving size minus 8
                        // header bytes minus 1. The candidate lengths sit around it, at zero, and
                        // at the signed boundaries.
                        const auto textLength = (std::uint32_t) (bytes.size() - 9);
                        const std::uint32_t lengths[] = { 0, 1, textLength - 1, textLength + 1, textLength / 2,
                                                          0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, (std::uint32_t) random() };
                        const auto length = pick (lengths);

                        // The new length is written into bytes 4 to 7 in the same low-byte-first
                        // order that readLittleEndian reads.
                        for (int i = 0; i < 4; ++i)
                            bytes[(size_t) (4 + i)] = (std::uint8_t) (length >> (8 * i));
                    }
                    break;

                case 3: // insert bytes
                    // An insert position equal to the size appends at the end.
                    for (int n = 1 + below (8); --n >= 0;)
                        bytes.insert (bytes.begin() + below ((int) bytes.size() + 1), anyByte());
                    break;

                case 4: // remove a stretch
                    if (! bytes.empty())
                    {
                        const auto start = below ((int) bytes.size());
                        // The count is capped by the bytes left after start, so between 1 and 16
                        // bytes are removed without running past the end.
                        const auto count = 1 + below (std::min (16, (int) bytes.size() - start));
                        bytes.erase (bytes.begin() + start, bytes.begin() + start + count);
                    }
                    break;

                default: // another magic
                    // One bit in one of the first four bytes is flipped, so the magic changes in
                    // exactly one bit.
                    if (bytes.size() >= 4)
                        bytes[(size_t) below (4)] ^= (std::uint8_t) (1 << below (8));
                    break;
            }
        }

        Bytes randomBytes()
        {
            Bytes bytes ((size_t) below (300));

            for (auto& b : bytes)
                b = anyByte();

            // Half of the blocks long enough for a header get the bytes that readLittleEndian
            // turns into the expected magic. Reading then goes on to the length and text checks.
            if (bytes.size() >= 8 && chance (50))
            {
                const Bytes magic { 0x56, 0x43, 0x32, 0x21 };
                std::copy (magic.begin(), magic.end(), bytes.begin());
            }

            return bytes;
        }

        std::mt19937 random;
    };

    struct Tally
    {
        int accepted = 0, rejected = 0;
    };

    void feed (CasmiraAudioProcessor& processor, ListenerLog& log, RecordMutator& mutator, const Bytes& bytes, Tally& tally)
    {
        // Each block starts from fresh random values, so the fallbacks for missing attributes vary
        // from one iteration to the next.
        setValues (processor, { mutator.anySwitchValue(), (float) mutator.below (1001) / 1000.0f, mutator.anySwitchValue() });
        const auto held = valuesOf (processor);
        // The prediction must be made before restoring, because restoring changes the values it
        // falls back to.
        const auto predicted = predictRestore (bytes, processor, held);

        // The log is shared across iterations, so it is cleared so that only this block's
        // notifications are compared.
        log.clear();
        // Exactly as many bytes as the size says, so a read past them is caught by the sanitizer.
        auto exact = std::make_unique<std::uint8_t[]> (std::max<size_t> (1, bytes.size()));
        std::copy (bytes.begin(), bytes.end(), exact.get());
        // The size passed is the vector's true size, even when zero. The buffer has at least one
        // byte only so that it can be allocated.
        processor.setStateInformation (exact.get(), (int) bytes.size());

        const auto after = valuesOf (processor);
        // These hold whatever the outcome: no NaN anywhere, and the level within 0 to 1.
        ASSERT_FALSE (std::isnan (after.enable) || std::isnan (after.level) || std::isnan (after.vocal));
        ASSERT_TRUE (after.level >= 0.0f && after.level <= 1.0f);

        if (predicted.has_value())
        {
            ++tally.accepted;
            ASSERT_EQ (after, predicted->held) << "record: " << std::string (bytes.begin(), bytes.end());
            ASSERT_EQ (log.hostChanges.size(), 3u);
            const auto& given = predicted->handedOver;
            // The listeners receive the values before snapping, so they are compared with
            // handedOver, not held.
            ASSERT_EQ ((Values { log.hostChanges[0].value, log.hostChanges[1].value, log.hostChanges[2].value }), given);
            ASSERT_EQ (log.gestures, 0);
        }
        else
        {
            ++tally.rejected;
            ASSERT_EQ (after, held) << "record: " << std::string (bytes.begin(), bytes.end());
            ASSERT_TRUE (log.isSilent());
        }
    }
}

//==============================================================================
TEST (StateRecordFuzz, MutatedAndTruncatedRecordsChangeOnlyWhatAWellFormedElementHolds)
{
    CasmiraAudioProcessor processor;
    ListenerLog log (processor);
    RecordMutator mutator (20240611);
    Tally tally;

    for (int i = 0; i < 20000; ++i)
    {
        // Each record is mutated 0, 1 or 2 times, since below(3) draws from 0 to 2.
        auto bytes = wellFormedBlock (mutator.recordText());

        for (int n = mutator.below (3); --n >= 0;)
            mutator.mutate (bytes);

        SCOPED_TRACE ("iteration " + std::to_string (i));
        feed (processor, log, mutator, bytes, tally);

        // An ASSERT inside feed returns only from feed, so the loop stops here instead of adding
        // one failure per later iteration.
        if (testing::Test::HasFatalFailure())
            return;
    }

    // Both outcomes must have been exercised in earnest.
    EXPECT_GT (tally.accepted, 5000);
    EXPECT_GT (tally.rejected, 2000);
}

TEST (StateRecordFuzz, RandomBytesAreRejectedOrReadSafely)
{
    CasmiraAudioProcessor processor;
    ListenerLog log (processor);
    RecordMutator mutator (7);
    Tally tally;

    for (int i = 0; i < 10000; ++i)
    {
        SCOPED_TRACE ("iteration " + std::to_string (i));
        feed (processor, log, mutator, mutator.randomBytes(), tally);

        if (testing::Test::HasFatalFailure())
            return;
    }

    EXPECT_GT (tally.rejected, 9000);
}

TEST (StateRecordFuzz, EveryPrefixOfAValidRecordIsHandled)
{
    CasmiraAudioProcessor processor;
    ListenerLog log (processor);
    RecordMutator mutator (3);
    Tally tally;

    const auto full = wellFormedBlock (declaration + "<MYPLUGINSETTINGS dbEnable=\"0\" dbMain=\"0.8\" dbVocal=\"1\"/>");

    for (size_t length = 0; length <= full.size(); ++length)
    {
        SCOPED_TRACE ("first " + std::to_string (length) + " bytes");
        // Lengths run from 0 to the full size, covering the empty block, the header alone and
        // every cut through the text.
        feed (processor, log, mutator, Bytes (full.begin(), full.begin() + (long) length), tally);
    }

    // Every shorter prefix either lacks a text byte after the header or ends before the final '>'.
    EXPECT_EQ (tally.accepted, 2) << "only the whole record, with and without its zero byte";
    EXPECT_EQ (tally.rejected, (int) full.size() - 1);
}

} // namespace casmira::test
