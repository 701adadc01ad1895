/*
 * Pins down the binary form in which a processor hands its state to a host, and what happens when
 * such a blob comes back whole, damaged, outdated or on another thread. On the message thread a
 * load finishes before the call returns. From any other thread the host parameters change at once,
 * while the rest is queued until the message thread handles it, so those tests pump messages
 * before looking at the state. Saves are compared byte for byte to show that nothing changed.
 */
#include "ShellFixtures.h"

#include "foundation/JsonReflector.h"
#include "plugin/StateBlob.h"

#include <cstring>
#include <limits>
#include <thread>

using namespace Kelvra;

namespace
{
// Goes through the product's own writer, so the text must be valid JSON and is written out again
// in the writer's layout. Use rawBlob for text that has to arrive exactly as given.
juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryBlock blob;
    Audio::Plugin::StateBlob::write (Json::parse (text.c_str()), blob);
    return blob;
}

/** A blob whose bytes are the header, `text` and two zero bytes, with the length word given. */
juce::MemoryBlock rawBlob (const std::string& text, juce::int64 length)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // JUCE streams write integers in little-endian order, as the format needs. A normal length is
    // the text size plus one, because it counts the first zero byte: the text "9" has length 2 and
    // makes a blob of 11 bytes.
    out.writeInt ((int) (juce::uint32) length);
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Takes the blob by value, so the caller's copy stays whole. The length word sits at byte 4, right
// after the four magic bytes.
juce::MemoryBlock withLength (juce::MemoryBlock blob, juce::uint32 length)
{
    const auto word = juce::ByteOrder::swapIfBigEndian (length);
    blob.copyFrom (&word, 4, 4);
    return blob;
}

class StateBlob : public Testing::Test
{
protected:
    juce::MemoryBlock save() { return Testing::getStateBlob (processor); }

    void set (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }

    // Joining blocks the message thread until the call has returned. Whatever the call queued for
    // that thread is therefore still waiting when this returns, and tests can look at the state in
    // between.
    void setFromAnotherThread (const juce::MemoryBlock& blob)
    {
        std::thread worker ([&] { set (blob); });
        worker.join();
    }

    float gain() const { return processor.state.params.gain->get(); }

    Testing::ShellProcessor processor;
};

TEST_F (StateBlob, IsTheMagicTheLengthTheJsonTextAndTwoZeroBytes)
{
    processor.state.params.env.attack->setValueNotifyingHost (0.3f);

    juce::MemoryBlock blob;
    blob.setSize (1000);
    // The block starts out larger than needed and full of other bytes, so anything the save fails
    // to replace shows up in the size or the content.
    blob.fillWith (0xff);
    processor.getStateInformation (blob);

    ASSERT_GE (blob.getSize(), 10u);
    const auto* bytes = static_cast<const char*> (blob.getData());
    // This constructor stops at the first zero byte, so the text length is found without using the
    // length word and can be checked against it. With 100 characters of text, the word reads 101
    // and the blob has 110 bytes.
    const std::string text (bytes + 8);
    const auto n = text.size();

    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) n + 1);
    EXPECT_EQ (blob.getSize(), n + 10);
    EXPECT_EQ (bytes[n + 8], 0);
    EXPECT_EQ (bytes[n + 9], 0);

    // Indent 0: one member per line, sorted by key.
    auto document = Json::parse (text.c_str());
    EXPECT_EQ (text, Json::toText (document, 0));
    EXPECT_EQ (text.rfind ("{\n\"Count\": 0,\n", 0), 0u);

    // Each host value as the shortest text that reads back to the float widened to double.
    EXPECT_NE (text.find ("\"Env-attack\": 0.30000001192092896"), std::string::npos);
    auto& flat = document["FlatParams"];
    EXPECT_EQ (flat.size(), 3u);
    EXPECT_EQ (flat["mute"], 0.0);
    EXPECT_EQ (flat["gain"], 0.5);

    EXPECT_EQ (document["product"], "Taktiva");
    EXPECT_EQ (document["Screen"]["Dimensions"]["width"], -1);
    // Params holds the display text of a value, whereas FlatParams holds the plain number, 0.5 for
    // the same parameter.
    EXPECT_EQ (document["Params"]["gain"], "0.50");
}

TEST_F (StateBlob, ReadBackAfterSettingItIsByteIdentical)
{
    processor.state.params.gain->setValueNotifyingHost (0.25f);
    processor.state.params.mute->setValueNotifyingHost (1.0f);
    processor.state.count = 7;
    processor.state.screen->size = { 1200, 675 };
    const auto saved = save();

    Testing::ShellProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (Testing::getStateBlob (other), saved);

    // Two values are moved away from the saved ones, so that the load has something to restore in
    // a processor already in use.
    processor.state.count = 1;
    processor.state.params.gain->setValueNotifyingHost (0.75f);
    set (saved);
    EXPECT_EQ (save(), saved);
}

TEST_F (StateBlob, BlobsThatDoNotQualifyChangeNothingOnAnyThread)
{
    const std::string good = R"({"Count": 9, "name": "Other", "version": "1.2.16", "FlatParams": {"gain": 0.875}})";
    const std::string header = R"("version": "1.2.16", )";
    const auto valid = blobOf (good);

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;

    // Covers every proper prefix of a valid blob, from no bytes at all to one byte short.
    for (size_t size = 0; size < valid.getSize(); ++size)
        cases.push_back ({ "cut to " + std::to_string (size) + " bytes", juce::MemoryBlock (valid.getData(), size) });

    auto otherMagic = valid;
    otherMagic[0] = 'X';
    cases.push_back ({ "another magic", otherMagic });

    const auto length = (juce::uint32) good.size() + 1;
    cases.push_back ({ "length 0", withLength (valid, 0) });
    cases.push_back ({ "length one short", withLength (valid, length - 1) });
    cases.push_back ({ "length one long", withLength (valid, length + 1) });
    cases.push_back ({ "largest length", withLength (valid, (juce::uint32) std::numeric_limits<juce::int32>::max()) });
    cases.push_back ({ "length with the top bit", withLength (valid, 0x80000000u | length) });

    // One bad value in FlatParams refuses the whole document, even under a key that names no
    // parameter, as "other" does here. The older version, 0.2.2, is just below the state's own
    // 0.2.3.
    const std::pair<const char*, std::string> texts[] = {
        { "not JSON", R"({"Count": 9,)" },
        { "an array", R"([{"Count": 9}])" },
        { "a number", "9" },
        { "FlatParams not an object", R"({"Count": 9, "FlatParams": [0.5]})" },
        { "a text in FlatParams", R"({"Count": 9, "FlatParams": {"gain": "0.875"}})" },
        { "an object in FlatParams", R"({"Count": 9, "FlatParams": {"gain": {"value": 0.875}}})" },
        { "an array in FlatParams", R"({"Count": 9, "FlatParams": {"gain": [0.875]}})" },
        { "FlatParams of another parameter", R"({"Count": 9, "FlatParams": {"gain": 0.875, "other": "on"}})" },
        // Refused whole, host values included, on every thread.
        { "an older version", R"({"Count": 9, "version": "0.2.2", "FlatParams": {"gain": 0.875}})" },
        { "no version", R"({"FlatParams": {"gain": 0.875}, "Count": 9})" },
        { "a version that is no text", R"({"Count": 9, "version": 1.2, "FlatParams": {"gain": 0.875}})" },
    };

    for (auto [name, text] : texts)
    {
        // The pairs are copied by the loop, so inserting leaves the table alone. Only texts that
        // start with Count directly followed by FlatParams get the version put in. The "no
        // version" row lists FlatParams first so that it does not match and really stays without
        // one.
        if (text.rfind ("{\"Count\": 9, \"FlatParams", 0) == 0)
            text.insert (1, header); // everything but the one fault qualifies

        cases.push_back ({ name, rawBlob (text, (juce::int64) text.size() + 1) });
    }

    const auto before = save();
    const auto gainBefore = gain();
    // The counter is static and shared by all states, including those of earlier tests, so it is
    // compared with its value now instead of zero.
    const auto loadsBefore = Testing::ShellState::contentLoads.load();

    for (const auto& [name, blob] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_NO_THROW (set (blob));
        EXPECT_EQ (Testing::ShellState::contentLoads.load(), loadsBefore);
        EXPECT_EQ (save(), before);
    }

    // Only the gain is checked on the worker, because host parameters would change there at once.
    // The state itself belongs to the message thread and is examined after the join.
    std::thread worker ([&] {
        for (const auto& [name, blob] : cases)
        {
            SCOPED_TRACE (name);
            EXPECT_NO_THROW (set (blob));
            EXPECT_EQ (gain(), gainBefore);
        }
    });
    worker.join();
    // Gives a wrongly queued load the chance to run; without this the checks below would pass
    // simply because nothing had been handled yet.
    Testing::pumpFor (50);

    EXPECT_EQ (Testing::ShellState::contentLoads.load(), loadsBefore);
    EXPECT_EQ (save(), before);

    // The same content in a whole blob does load.
    set (valid);
    EXPECT_EQ (processor.state.count, 9);
    EXPECT_EQ (processor.state.name, "Other");
}

TEST_F (StateBlob, FromAnotherThreadHostParametersAreSetAtOnceAndTheStateLoadsOnTheMessageThread)
{
    const auto loadsBefore = Testing::ShellState::contentLoads.load();

    // Whole numbers and booleans count as parameter values too: 1 and true both set their
    // parameter to the top. A number under an unknown key is ignored, unlike a text there, which
    // refuses the blob.
    setFromAnotherThread (blobOf (R"({"Count": 3, "version": "1.2.16",
        "FlatParams": {"gain": 1, "mute": true, "Env-attack": 0.75, "unknown": 0.5}})"));

    EXPECT_EQ (gain(), 1.0f);
    EXPECT_TRUE (processor.state.params.mute->get());
    EXPECT_FLOAT_EQ (processor.state.params.env.attack->get(), 0.75f);
    EXPECT_EQ (processor.state.count, 0);
    EXPECT_EQ (Testing::ShellState::contentLoads.load(), loadsBefore);

    // Cleared after the blob was handed in, so a true value afterwards can only come from a
    // reflect that ran later, when the message thread got to the load.
    processor.state.reflectedOnMessageThread = false;
    ASSERT_TRUE (Testing::pumpUntil ([&] { return processor.state.count == 3; }));
    EXPECT_TRUE (processor.state.reflectedOnMessageThread);

    // A document older than the state's format version is refused whole: its host values too.
    setFromAnotherThread (blobOf (R"({"Count": 4, "version": "0.1.0", "FlatParams": {"gain": false}})"));
    // Had the old document been accepted, false would have put the gain at 0 straight away.
    EXPECT_EQ (gain(), 1.0f);
    Testing::pumpFor (50);
    EXPECT_EQ (processor.state.count, 3);
}

// A non-number was once saved as null: such a blob still loads, and that parameter keeps its value.
TEST_F (StateBlob, ANullHostValueIsSkippedAndTheRestOfTheBlobLoads)
{
    // On is not the default, so a null wrongly read as 0 or as a reset would switch it off.
    processor.state.params.mute->setValueNotifyingHost (1.0f);

    setFromAnotherThread (blobOf (R"({"Count": 6, "version": "1.2.16", "FlatParams": {"gain": 0.25, "mute": null}})"));

    EXPECT_FLOAT_EQ (gain(), 0.25f);
    EXPECT_TRUE (processor.state.params.mute->get());
    ASSERT_TRUE (Testing::pumpUntil ([&] { return processor.state.count == 6; }));
}

// A document nested far deeper than any of ours is refused by the parser, on the calling thread,
// without recursing through it.
TEST_F (StateBlob, ADeeplyNestedBlobIsRefusedWithoutHarm)
{
    const auto before = save();

    for (const auto depth : { Json::maxDepth + 1, 100000 })
    {
        std::string text = R"({"version": "1.2.16", "Count": 9, "x": )";
        text.append ((size_t) depth, '[');
        text.append ((size_t) depth, ']');
        text += "}";

        // The text has to go in raw, since blobOf would parse it first and meet the depth limit
        // there instead of inside the processor.
        const auto blob = rawBlob (text, (juce::int64) text.size() + 1);
        set (blob);
        setFromAnotherThread (blob);
        Testing::pumpFor (20);
        EXPECT_EQ (save(), before) << depth;
    }

    // Nesting within the limit still loads.
    std::string text = R"({"version": "1.2.16", "Count": 9, "x": )";
    // The enclosing object is a level of its own, so these arrays bring the text to maxDepth
    // levels in total.
    text.append ((size_t) Json::maxDepth - 1, '[');
    text.append ((size_t) Json::maxDepth - 1, ']');
    text += "}";
    set (rawBlob (text, (juce::int64) text.size() + 1));
    EXPECT_EQ (processor.state.count, 9);
}

TEST_F (StateBlob, OnTheMessageThreadTheStateLoadsBeforeTheCallReturnsAndItsParametersWin)
{
    // The gain appears twice with different values. It ends at 0.2, from Params, and not at 0.9,
    // from FlatParams, and nothing is pumped before the checks.
    set (blobOf (R"({"Count": 5, "version": "1.2.16", "Params": {"gain": "0.2"}, "FlatParams": {"gain": 0.9}})"));

    EXPECT_EQ (processor.state.count, 5);
    EXPECT_FLOAT_EQ (gain(), 0.2f);
}

// A host thread never waits for the message thread, which may be waiting for it: it is answered
// with the state the message thread keeps for it, current at once after a load and soon after any
// other change; a load it handed in that has not run yet answers for the state.
TEST_F (StateBlob, AStateRequestFromAnotherThreadNeverWaitsForTheMessageThread)
{
    const auto saveFromAnotherThread = [this] {
        juce::MemoryBlock blob;
        std::thread host ([&] { processor.getStateInformation (blob); });
        host.join(); // the message thread waits, handling nothing meanwhile
        return blob;
    };
    const auto countIn = [] (const juce::MemoryBlock& blob) {
        // The fallback of -1 tells a blob without a Count apart from one that holds 0.
        return Audio::Plugin::StateBlob::read (blob.getData(), (int) blob.getSize()).value ("Count", -1);
    };

    set (blobOf (R"({"Count": 5, "version": "1.2.16", "FlatParams": {"gain": 0.125}})"));
    EXPECT_EQ (saveFromAnotherThread(), save());

    processor.state.count = 11; // an edit no load announces
    processor.state.params.gain->setValueNotifyingHost (0.75f);
    // The kept copy follows a plain edit only while messages are handled, so the comparison is
    // repeated, with a new thread for each try, until both saves agree.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return saveFromAnotherThread() == save(); }));
    EXPECT_EQ (countIn (save()), 11);

    setFromAnotherThread (blobOf (R"({"Count": 7, "version": "1.2.16"})"));
    // The queued load answers for the state here: the host thread reads 7 although the state still
    // holds 11 until messages are pumped.
    EXPECT_EQ (countIn (saveFromAnotherThread()), 7);
    EXPECT_EQ (processor.state.count, 11);

    ASSERT_TRUE (Testing::pumpUntil ([&] { return processor.state.count == 7; }));
    EXPECT_EQ (saveFromAnotherThread(), save());
}

TEST_F (StateBlob, ALoadThatArrivesAfterTheProcessorIsGoneDoesNothing)
{
    auto doomed = std::make_unique<Testing::ShellProcessor>();
    const auto blob = blobOf (R"({"Count": 9, "version": "1.2.16"})");

    std::thread worker ([&] { doomed->setStateInformation (blob.getData(), (int) blob.getSize()); });
    worker.join();

    // The load is already queued at this point but has not run. Destroying the processor first
    // means that the pumped message finds its target gone.
    const auto loadsBefore = Testing::ShellState::contentLoads.load();
    doomed.reset();
    Testing::pumpFor (50);

    EXPECT_EQ (Testing::ShellState::contentLoads.load(), loadsBefore);
}

TEST_F (StateBlob, AProcessorWithoutAStateSavesAndRestoresNothing)
{
    Audio::Plugin::SharedBase stateless;

    // With no state to write, the host's block must keep its content instead of being emptied.
    juce::MemoryBlock untouched ("keep", 4);
    stateless.getStateInformation (untouched);
    EXPECT_EQ (untouched, juce::MemoryBlock ("keep", 4));

    const auto blob = save();
    EXPECT_NO_THROW (stateless.setStateInformation (blob.getData(), (int) blob.getSize()));
    EXPECT_TRUE (stateless.getParameters().isEmpty());
}
} // namespace
