/*
 * Compares two results of the same reflect walk: a fingerprint and the JSON document that the
 * record saves. Each change is made to a fresh record and must alter both, while the untouched
 * record must keep giving its first print. One fingerprint object serves the whole test, so state
 * left over from an earlier walk would show as a wrong print.
 */
#include "support/TestSupport.h"

#include "foundation/Containers.h"
#include "foundation/Fingerprint.h"
#include "foundation/JsonReflector.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace Kelvra;

namespace
{
struct Record
{
    juce::String name { "Kick" };
    bool on = true;
    int count = 3;
    float gain = 0.5f;
    Vector<int> numbers { 1, 2, 3 };

    void reflect (Reflector& r)
    {
        r.value ("name", name);
        r.value ("on", on);

        // The reflector may return null for a child, and the two fields inside are then skipped.
        if (auto* inner = r.getChild ("Inner"))
        {
            inner->value ("count", count);
            inner->value ("gain", gain);
        }

        r.addChild ("List", ChildContainerSerializer { "Number", numbers });
    }
};

uint64_t printOf (Serializing::Fingerprint& print, Record& record)
{
    // Must come before the walk, because the same object still holds the result of the record
    // before.
    print.restart();
    record.reflect (print);
    return print.get();
}

nlohmann::json documentOf (Record& record)
{
    Json::Saver saver ({}, {});
    record.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    return document;
}
} // namespace

// A fingerprint tells whether what a reflect operation saves changed: the same data gives the same
// print walk after walk (its children reused), and every change that saves another document gives
// another print.
TEST (Fingerprint, ChangesExactlyWhenTheSavedDocumentChanges)
{
    Serializing::Fingerprint print ({});
    Record record;
    const auto first = printOf (print, record);
    const auto document = documentOf (record);
    EXPECT_EQ (printOf (print, record), first);

    const std::vector<std::pair<const char*, std::function<void (Record&)>>> changes {
        { "a text", [] (Record& r) { r.name = "Kicks"; } },
        { "a text's last letter", [] (Record& r) { r.name = "Kicj"; } },
        { "a bool", [] (Record& r) { r.on = false; } },
        { "a number inside a child", [] (Record& r) { r.count = 4; } },
        { "a float's last bit", [] (Record& r) { r.gain = std::nextafter (r.gain, 1.0f); } },
        { "an element more", [] (Record& r) { r.numbers.push_back (4); } },
        { "an element less", [] (Record& r) { r.numbers.pop_back(); } },
        { "two elements swapped", [] (Record& r) { std::swap (r.numbers[0], r.numbers[1]); } },
        { "no elements", [] (Record& r) { r.numbers.clear(); } },
    };

    for (const auto& [what, change] : changes)
    {
        Record changed;
        change (changed);
        // Guards the test itself: a change that saved the same document would say nothing about
        // the print.
        ASSERT_NE (documentOf (changed), document) << what;
        EXPECT_NE (printOf (print, changed), first) << what;
        // Back to the original after every change, including those that alter the list's length,
        // so nothing of the changed record may linger.
        EXPECT_EQ (printOf (print, record), first) << what;
    }
}
