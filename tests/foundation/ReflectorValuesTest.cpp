/*
 * Pins down how JSON values turn into C++ fields through Json::Loader and back through
 * Json::Saver, odd and malformed input included. The conversion tests run a small document through
 * loadFrom and start the field at a value other than the expected one, so a loader that leaves it
 * untouched fails; the test of missing values starts from the expected one instead. The later
 * tests drive a saver and a loader directly, and look at saved values only after write has filled
 * a document.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/Reflector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

using namespace Kelvra;

namespace
{
/** Loads one field called "x" from the JSON text `document`, starting from `start`. */
template <typename T>
T loadFrom (const char* document, T start)
{
    const auto parsed = Json::parse (document);
    Json::Loader loader ({}, parsed);
    loader.value ("x", start);
    return start;
}

// An integer is read from text as leading space, one sign and the digits up to the first other
// character: "12abc" gives 12, while "- 5" gives 0 because a space follows the sign. Text whose
// number does not fit an int gives 0 and is not clamped.
TEST (ReflectorValues, IntegerFieldsReadTextFromItsLeadingDigits)
{
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        { "12abc", 12 },       { " 7", 7 },        { "-3", -3 },       { "+4", 4 },
        { "abc", 0 },          { "", 0 },          { "- 5", 0 },       { "2147483647", 2147483647 },
        { "2147483648", 0 },   { "-2147483648", std::numeric_limits<int>::min() },
        { "99999999999999999999", 0 },
    };

    for (const auto& c : cases)
    {
        // The text goes between the quotes unescaped, so a case must not contain a quote or a
        // backslash.
        const auto document = std::string (R"({"x": ")") + c.text + "\"}";
        EXPECT_EQ (loadFrom (document.c_str(), 99), c.expected) << c.text;
    }
}

TEST (ReflectorValues, IntegerFieldsClampJsonNumbersOutsideTheirRange)
{
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give 1 instead of the maximum.
    EXPECT_EQ (loadFrom (R"({"x": 4294967297})", 0), std::numeric_limits<int>::max());
    EXPECT_EQ (loadFrom (R"({"x": -1000000000000})", 0), std::numeric_limits<int>::min());
    // The largest unsigned 64-bit number would become -1 if it were taken as signed.
    EXPECT_EQ (loadFrom (R"({"x": 18446744073709551615})", 0), std::numeric_limits<int>::max());
    EXPECT_EQ (loadFrom (R"({"x": -7})", 0), -7);
    EXPECT_EQ (loadFrom (R"({"x": 3.9})", 0), 3);
    // A double this large has no defined conversion to int, so the clamp has to come before the
    // cast.
    EXPECT_EQ (loadFrom (R"({"x": 1e300})", 0), std::numeric_limits<int>::max());
}

// Text is read as an integer and then compared with zero, so "true" has no digits, counts as 0 and
// gives false. The comparison is greater than zero, not unequal to it: "-1" is false as well.
TEST (ReflectorValues, BoolFieldsAreTrueForIntegersAboveZero)
{
    const struct
    {
        const char* document;
        bool expected;
    } cases[] = {
        { R"({"x": "2"})", true },   { R"({"x": "1"})", true },    { R"({"x": "0"})", false },
        { R"({"x": "-1"})", false }, { R"({"x": "false"})", false }, { R"({"x": "true"})", false },
        { R"({"x": true})", true },  { R"({"x": false})", false }, { R"({"x": 3})", true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (loadFrom (c.document, ! c.expected), c.expected) << c.document;
    }
}

// Text after the number is ignored, as in " -2.5dB". A number too large for a double, such as
// 1e999, gives 0 and not infinity.
TEST (ReflectorValues, NumberFieldsReadTextFromItsLeadingNumber)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        { "1e3", 1000.0 }, { " -2.5dB", -2.5 }, { "+.5", 0.5 }, { "abc", 0.0 }, { "", 0.0 }, { "1e999", 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto document = std::string (R"({"x": ")") + c.text + "\"}";
        EXPECT_EQ (loadFrom (document.c_str(), 42.0), c.expected) << c.text;
        EXPECT_EQ (loadFrom (document.c_str(), 42.0f), (float) c.expected) << c.text;
    }

    EXPECT_EQ (loadFrom (R"({"x": 3})", 0.0f), 3.0f);
}

TEST (ReflectorValues, MissingNullOrStructuredValuesKeepEveryField)
{
    // The last three documents are not objects, and the empty text is not even JSON: parsing it
    // must not throw, and the loader then finds no field.
    for (const auto* document : { R"({})", R"({"x": null})", R"({"x": {"y": 1}})", R"({"x": [1, 2]})", "[1]", "7", "" })
    {
        EXPECT_EQ (loadFrom (document, 5), 5) << document;
        EXPECT_EQ (loadFrom (document, true), true) << document;
        EXPECT_EQ (loadFrom (document, 0.25f), 0.25f) << document;
        EXPECT_EQ (loadFrom (document, juce::String ("kept")), "kept") << document;
        EXPECT_EQ (loadFrom (document, Version { 1, 2, 3 }), (Version { 1, 2, 3 })) << document;
    }

    // A number is not taken as text.
    EXPECT_EQ (loadFrom (R"({"x": 12})", juce::String ("kept")), "kept");
    EXPECT_EQ (loadFrom (R"({"x": 12})", Version { 1, 0, 0 }), (Version { 1, 0, 0 }));
}

// The text is split at the dots. An empty or absent part counts as 0, so "1..3" gives 1, 0, 3, and
// a fourth part is ignored. Each part follows the rule for integer text, which makes "2b" a 2.
TEST (ReflectorValues, VersionsReadEachPartAsAnInteger)
{
    const struct
    {
        const char* text;
        Version expected;
    } cases[] = {
        { "1.2.16", { 1, 2, 16 } }, { "1.2", { 1, 2, 0 } },   { "", { 0, 0, 0 } },       { "1..3", { 1, 0, 3 } },
        { "2", { 2, 0, 0 } },       { " 3.x.4", { 3, 0, 4 } }, { "1.2.3.4", { 1, 2, 3 } }, { "-1.2b.7", { -1, 2, 7 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Version::fromString (c.text), c.expected) << c.text;

    EXPECT_EQ (Version ({ 1, 2, 16 }).toString(), "1.2.16");
    EXPECT_LT (Version::fromString ("0.2.2"), Version::fromString ("0.2.3"));
    // Parts compare as numbers; as text, "0.10.0" would sort before "0.9.9".
    EXPECT_LT (Version::fromString ("0.9.9"), Version::fromString ("0.10.0"));
    EXPECT_GT (Version::fromString ("1.0.0"), Version::fromString ("0.2.3"));
}

TEST (ReflectorValues, AtomicFieldsSaveTheirValueAndLoadByExchange)
{
    Atomic<bool> enabled { true };
    CopyableAtomic<int> channel { 9 };
    Json::Saver saver ({}, {});
    saver.value ("enable", enabled);
    saver.value ("channel", channel);
    nlohmann::json document;
    saver.write (document);
    EXPECT_EQ (document, nlohmann::json::parse (R"({"channel": 9, "enable": true})"));

    const auto stored = nlohmann::json::parse (R"({"channel": "4", "enable": false})");
    Json::Loader loader ({}, stored);
    loader.value ("enable", enabled);
    loader.value ("channel", channel);
    // A missing key must leave the 4 just loaded and not put a default in its place.
    loader.value ("absent", channel);
    EXPECT_FALSE (enabled.get());
    EXPECT_EQ (channel.get(), 4);
}

TEST (ReflectorValues, HostParametersAreStoredAsTheirTextAndSetFromIt)
{
    juce::AudioParameterFloat parameter ({ "gain", 1 }, "Gain", 0.0f, 10.0f, 2.5f);
    Json::Saver saver ({}, {});
    saver.value ("Value", parameter);
    nlohmann::json document;
    saver.write (document);
    EXPECT_EQ (document, nlohmann::json::parse (R"({"Value": "2.50"})"));

    const auto stored = Json::parse (R"({"Value": "7.5", "Number": 4})");
    Json::Loader loader ({}, stored);
    EXPECT_FALSE (loader.value ("Missing", parameter));
    EXPECT_EQ (parameter.get(), 2.5f);
    EXPECT_TRUE (loader.value ("Value", parameter));
    EXPECT_EQ (parameter.get(), 7.5f);
    EXPECT_TRUE (loader.value ("Number", parameter));
    EXPECT_EQ (parameter.get(), 4.0f);
}

TEST (ReflectorValues, FilesReflectTheirFullPathAndAMissingPathGivesTheEmptyFile)
{
    auto file = juce::File ("/tmp/some folder/sample.wav");
    Json::Saver saver ({}, {});
    saver.addChild ("File", file);
    nlohmann::json document;
    saver.write (document);
    EXPECT_EQ (document, nlohmann::json::parse (R"({"File": {"path": "/tmp/some folder/sample.wav"}})"));

    juce::File loaded ("/elsewhere");
    Json::Loader loader ({}, document);
    loader.addChild ("File", loaded);
    EXPECT_EQ (loaded, file);

    // No path, a relative path and a path that is not text each clear the file, where a plain
    // field would keep its old value.
    for (const auto* stored : { R"({"File": {}})", R"({"File": {"path": "relative/x.wav"}})", R"({"File": {"path": 5}})" })
    {
        const auto parsed = Json::parse (stored);
        Json::Loader other ({}, parsed);
        other.addChild ("File", loaded);
        EXPECT_EQ (loaded, juce::File()) << stored;
        // Each round needs a non-empty file to start from, or the next document could pass without
        // touching `loaded`.
        loaded = file;
    }
}
} // namespace
