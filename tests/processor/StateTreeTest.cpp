/*
 * Saves and loads a whole State through its reflect method and checks which parts travel in which
 * kind of document. A Reflector::Context selects the kind: state blob, preset file or undo step.
 * JSON savers and loaders serve the first two and tree ones serve undo, all handed to the same
 * reflect call. Most tests edit one state, load its document into another, and check both what
 * must arrive and what must stay. The last two cover the coupling of interface values and the
 * pattern clipboard.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "foundation/TreeReflector.h"
#include "processor/State.h"

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;

namespace
{
// Only the state blob carries wholeState. An undo step has no flags, like a preset, and differs
// from it by its origin alone, yet it restores the master volume that a preset leaves as it is.
constexpr Reflector::Context stateBlob { Reflector::Context::wholeState, Reflector::Context::originStateBlob };
constexpr Reflector::Context presetFile { 0, 0 };
constexpr Reflector::Context undoStep { 0, Reflector::Context::originUndo };

// The state cannot be const here, because the same reflect method also writes to it when it is
// given a loader.
nlohmann::json save (State& state, Reflector::Context context)
{
    Json::Saver saver (context, "");
    state.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    return document;
}

// Loads over whatever the state holds: a value missing from the document can leave the current one
// in place, which several tests use to tell kept values from loaded ones.
void load (State& state, const nlohmann::json& document, Reflector::Context context)
{
    Json::Loader loader (context, document);
    state.reflect (loader);
}

/** A document that holds the header and `content`, nothing else. */
nlohmann::json withHeader (nlohmann::json content)
{
    // Null content, as the `{}` in a call below gives, turns into an object with the first key
    // assigned.
    content["version"] = "0.2.3";
    content["product"] = "Taktiva";
    return content;
}

class StateTree : public Testing::Test
{
protected:
    // Goes through the slots at each call, so a test reads the record the state has now, even if a
    // load has put another in its place.
    static Sequencer::LiveSlots& live (State& state) { return *state.sequencer.slots.live; }
    static float masterGain (State& state) { return state.kit.content.params.master->get(); }
    static int numPatterns (State& state) { return state.sequencer.patterns.getNumPatterns(); }
    static int mapped (State& state, int note) { return state.kit.content.mapping[(size_t) note].number.get(); }

    /** Changes something in every part of the tree. */
    static void editEverything (State& state)
    {
        // The values have to differ from those of a fresh state, such as 133.5 against a tempo of
        // 100 or 0.5 against a master of 1.0. Otherwise a part lost on the way would go unnoticed.
        auto& seq = state.sequencer;
        seq.transport.tempo.setBpm (133.5f);
        seq.transport.swing->setValueNotifyingHost (0.6f);
        *seq.transport.swingRef = 2;
        seq.patterns.insertPattern (1);
        seq.patterns.insertPattern (2);
        seq.patterns.patterns[1]->container.insertBar (0);
        // Two inserts bring the one initial pattern to three, and the slots must be matched to
        // them before slots[2] is used on the next line.
        seq.syncSlotsToPatterns();
        seq.slots.slots[2].looping = false;
        live (state).enable = false;
        live (state).quantize = 0.25;
        seq.randomizer.settings.triggerChance = 0.9f;
        state.params.channel = 5;
        state.screen->size = { 1200, 675 };
        state.kit.content.pads.pads[3].name = "Big Clap";
        *state.kit.content.params.master = 0.5f;
        state.kit.content.mapping[40].number = 70;
        state.kit.content.liveEnable->aux = false;
    }
};

TEST_F (StateTree, TheStateBlobRestoresEveryPartIntoAFreshState)
{
    State original;
    editEverything (original);
    const auto document = save (original, stateBlob);

    State restored;
    load (restored, document, stateBlob);

    // Saving again and comparing whole documents covers fields that have no check of their own. A
    // part that is never saved would still pass this, which is why the values below are read one
    // by one.
    EXPECT_EQ (save (restored, stateBlob), document);
    EXPECT_EQ (numPatterns (restored), 3);
    ASSERT_EQ (restored.sequencer.slots.slots.size(), 3u);
    EXPECT_FALSE (restored.sequencer.slots.slots[2].looping);
    EXPECT_FALSE (live (restored).enable.get());
    EXPECT_EQ (live (restored).quantize.get(), 0.25);
    EXPECT_EQ (restored.sequencer.randomizer.settings.triggerChance, 0.9f);
    EXPECT_EQ (restored.params.channel.get(), 5);
    EXPECT_EQ (restored.screen->size.width, 1200);
    EXPECT_EQ (restored.kit.content.pads.pads[3].name, "Big Clap");
    EXPECT_EQ (masterGain (restored), 0.5f);
    EXPECT_EQ (mapped (restored, 40), 70);
    EXPECT_FALSE (restored.kit.content.liveEnable->aux.get());
}

TEST_F (StateTree, APresetKeepsMasterChannelLiveSettingsRandomizerAndWindowAndRestartsAtSlotZero)
{
    State source;
    source.sequencer.transport.tempo.setBpm (140.0f);
    source.sequencer.patterns.insertPattern (1);
    *source.kit.content.params.master = 1.5f;
    const auto preset = save (source, presetFile);

    for (const auto* key : { "Screen", "Channel" })
        EXPECT_FALSE (preset.contains (key)) << key;
    EXPECT_FALSE (preset["Seq"].contains ("Randomizer"));
    EXPECT_FALSE (preset["Seq"]["Seq"].contains ("Slots"));
    EXPECT_FALSE (preset["Sampler"].contains ("LiveEnable"));
    // The document is const, and reading a key from a const JSON object requires that the key
    // exists. These two are therefore expected to be present and null, unlike the keys above,
    // which must be absent.
    EXPECT_TRUE (preset["Params"].is_null());
    EXPECT_TRUE (preset["Seq"]["MidiMapping"].is_null());

    State target;
    // Edited first, so that a value the preset leaves alone can be told from a value reset to its
    // default.
    editEverything (target);
    // The loaded preset has two slots, so a current slot of 2 would point past the end. Playback
    // must return to slot 0, with nextSlot back at -1.
    live (target).currentSlot = 2;
    live (target).nextSlot = 1;
    load (target, preset, presetFile);

    EXPECT_EQ (target.sequencer.transport.tempo.getBpm(), 140.0f);
    EXPECT_EQ (numPatterns (target), 2);
    EXPECT_EQ (target.sequencer.slots.slots.size(), 2u);
    // The target's own 0.5 stays; the 1.5 of the preset's source must not arrive.
    EXPECT_EQ (masterGain (target), 0.5f);
    EXPECT_EQ (target.params.channel.get(), 5);
    EXPECT_FALSE (live (target).enable.get());
    EXPECT_EQ (live (target).quantize.get(), 0.25);
    EXPECT_EQ (live (target).currentSlot.get(), 0);
    EXPECT_EQ (live (target).nextSlot.get(), -1);
    EXPECT_EQ (target.sequencer.randomizer.settings.triggerChance, 0.9f);
    EXPECT_EQ (target.screen->size.width, 1200);
    EXPECT_FALSE (target.kit.content.liveEnable->aux.get());
    // The edited "Big Clap" is gone, because the pads do belong to a preset.
    EXPECT_EQ (target.kit.content.pads.pads[3].name, "Clap");
}

TEST_F (StateTree, ALockedKitKeepsItsPadsAndMappingWhatTheDocumentHolds)
{
    State source;
    source.sequencer.transport.tempo.setBpm (150.0f);
    source.sequencer.patterns.insertPattern (1);
    source.kit.content.pads.pads[0].name = "Theirs";
    source.kit.content.mapping[36].number = 48;
    auto full = save (source, stateBlob);

    // An older layout kept the mapping beside the patterns.
    auto older = full;
    // Moves the mapping under "Seq" and drops "Sampler", which leaves a document with a mapping
    // but without pads.
    older["Seq"]["MidiMapping"] = full["Sampler"]["Mapping"];
    older.erase ("Sampler");

    for (const auto locked : { false, true })
    {
        // Pointers avoid copying the documents, and the address tells further down which layout is
        // being loaded.
        for (const nlohmann::json* document : { &full, &older })
        {
            SCOPED_TRACE (juce::String (locked ? "locked, " : "unlocked, ") + (document == &full ? "kit in the document" : "older layout"));
            State target;
            // The lock has to be set before the load, which decides by it whether to take the kit.
            target.shared.kitLock = locked;
            target.kit.content.pads.pads[0].name = "Mine";
            target.kit.content.mapping[36].number = 60;

            load (target, *document, stateBlob);

            // Unlocked, the mapping arrives from either layout. Locked, it arrives from neither,
            // so the 60 stays.
            EXPECT_EQ (mapped (target, 36), locked ? 60 : 48);
            // The older layout has no pads to offer, so "Mine" stays there even when unlocked.
            // Tempo and patterns load in all four combinations, since the lock covers the kit
            // alone.
            EXPECT_EQ (target.kit.content.pads.pads[0].name, locked || document == &older ? "Mine" : "Theirs");
            EXPECT_EQ (target.sequencer.transport.tempo.getBpm(), 150.0f);
            EXPECT_EQ (numPatterns (target), 2);
        }
    }
}

TEST_F (StateTree, TextValuesAreReadAsNumbersAndAnUnreadableGridKeepsTheDefault)
{
    struct Case
    {
        // Held as JSON so that one table can mix text, numbers and booleans, with null standing
        // for a key to leave out.
        nlohmann::json channel, quantize, enable;
        int expectedChannel;
        double expectedQuantize;
        bool expectedEnable;
    };

    const auto absent = nlohmann::json();
    // In the second row "five" reads as 0 and the channel takes it, while "quarter" gives no
    // positive number and the grid falls back to 4.0. The last row has no keys and expects the 3
    // and 1.0 set before the load, plus the initial enable.
    const Case cases[] = {
        { "5", "0.25", "1", 5, 0.25, true },
        { "five", "quarter", "0", 0, 4.0, false },
        { 9, 2.0, false, 9, 2.0, false },
        { absent, absent, absent, 3, 1.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel.dump() + " " + c.quantize.dump() + " " + c.enable.dump());
        auto document = withHeader ({});
        auto& liveNode = document["Seq"]["Seq"]["Slots"]["Live"];
        // Makes the live node an object even when no key follows, so the last row loads an empty
        // record and not a null.
        liveNode = nlohmann::json::object();

        if (! c.channel.is_null())
            document["Channel"] = c.channel;
        if (! c.quantize.is_null())
            liveNode["quantize"] = c.quantize;
        if (! c.enable.is_null())
            liveNode["enable"] = c.enable;

        State state;
        // 3 and 1.0 are no other row's expected result, so finding them afterwards shows that the
        // load left them alone.
        state.params.channel = 3;
        live (state).quantize = 1.0;
        load (state, document, stateBlob);

        EXPECT_EQ (state.params.channel.get(), c.expectedChannel);
        EXPECT_EQ (live (state).quantize.get(), c.expectedQuantize);
        EXPECT_EQ (live (state).enable.get(), c.expectedEnable);
    }
}

TEST_F (StateTree, TheSlotsFollowTheLoadedPatternsAndAnEmptyPatternListGetsPatternA)
{
    State three;
    three.sequencer.patterns.insertPattern (1);
    three.sequencer.patterns.insertPattern (2);
    const auto document = save (three, stateBlob);

    State state;
    // Five patterns against the document's three: the load has to shrink both lists, not just fill
    // them.
    for (int i = 1; i < 5; ++i)
        state.sequencer.patterns.insertPattern (i);
    state.sequencer.syncSlotsToPatterns();
    load (state, document, stateBlob);

    ASSERT_EQ (numPatterns (state), 3);
    ASSERT_EQ (state.sequencer.slots.slots.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Matching sizes are not enough. Each slot must refer to the pattern now at its index,
        // since a reference to one that the load removed would dangle.
        auto* ref = dynamic_cast<Sequencer::Modifiers::ModRef*> (state.sequencer.slots.slots[i].clip.mod.get());
        ASSERT_NE (ref, nullptr);
        EXPECT_EQ (ref->target, state.sequencer.patterns.patterns[i].get());
    }

    auto empty = document;
    empty["Seq"]["Patterns"]["Patterns"] = nlohmann::json::array();
    load (state, empty, stateBlob);
    ASSERT_EQ (numPatterns (state), 1);
    EXPECT_EQ (state.sequencer.patterns.patterns[0]->name, "A");
    EXPECT_EQ (state.sequencer.slots.slots.size(), 1u);
}

TEST_F (StateTree, AnUndoStepRestoresPatternsTransportKitAndTheMasterVolume)
{
    State state;
    state.kit.content.pads.pads[2].name = "Rim Shot";
    Serializing::TreeSaver saver (undoStep, "State");
    state.reflect (saver);
    // Taken after the rename to "Rim Shot" and before the other edits. The pad name thus proves
    // that the values come from the snapshot, while the tempo and master checks expect a fresh
    // state's 100 and 1.0.
    const auto snapshot = saver.getTree();

    state.sequencer.patterns.insertPattern (1);
    state.sequencer.transport.tempo.setBpm (90.0f);
    state.kit.content.pads.pads[2].name = "Other";
    *state.kit.content.params.master = 0.25f;

    Serializing::TreeLoader loader (undoStep, snapshot);
    state.reflect (loader);

    EXPECT_EQ (numPatterns (state), 1);
    EXPECT_EQ (state.sequencer.transport.tempo.getBpm(), 100.0f);
    EXPECT_EQ (state.kit.content.pads.pads[2].name, "Rim Shot");
    EXPECT_EQ (masterGain (state), 1.0f) << "a drag of the master fader is undone like any edit";
}

TEST_F (StateTree, InterfaceValuesAreCoupledAndTheSequencerFollowsTheStatesSwingPadAndChannel)
{
    State state;
    auto& params = state.params;

    // Both are switched on in turn, and the second must switch the first off. The coupling takes
    // effect while messages are pumped, hence the wait.
    params.closedBySlice.setValueNotifying (1.0f);
    params.showSlice.setValueNotifying (1.0f);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ! params.closedBySlice.getBool(); }));
    EXPECT_TRUE (params.showSlice.getBool());

    // Choosing a slice is what closes the slice view again.
    state.uiState.sliceParam.setInt (5);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ! params.showSlice.getBool(); }));

    int renders = 0;
    // The callback writes to `renders` by reference, so the listener is declared after it and
    // destroyed before it.
    Events::Listener rendered (state.sequencer.broadcaster, CallbackFunc { [&] { ++renders; } }, false);
    state.sequencer.transport.swing->setValueNotifyingHost (0.8f);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return renders > 0; }));

    state.kit.content.pads.selected.writeInt (5);
    EXPECT_EQ (state.uiState.getNoteNum(), 5);

    params.channel = 10;
    EXPECT_EQ (state.sequencer.outputChannel(), 10) << "exported MIDI files take the output channel";
}
TEST_F (StateTree, ACopiedPatternIsOnTheClipboardAsTheStateSavesItAndTheNextCopyReplacesIt)
{
    State state;
    auto& patterns = state.sequencer.patterns;
    patterns.insertPattern (1);
    patterns.patterns[1]->container.insertBar (0);
    // Copies the pattern list out of the temporary document. Entry 1 is the inserted pattern "B",
    // entry 0 the initial one.
    const auto saved = save (state, presetFile)["Seq"]["Patterns"]["Patterns"];

    Patterns::copyToClipboard (patterns.patterns, 1);
    EXPECT_EQ (Singleton::get<nlohmann::json>(), saved[1]);
    EXPECT_EQ (Singleton::get<nlohmann::json>()["name"], "B");

    Patterns::copyToClipboard (patterns.patterns, 0);
    EXPECT_EQ (Singleton::get<nlohmann::json>(), saved[0]);

    // With two patterns the valid indices are 0 and 1, so 2 is the first one past the end.
    Patterns::copyToClipboard (patterns.patterns, 2);
    EXPECT_EQ (Singleton::get<nlohmann::json>(), saved[0]) << "no pattern there: the clipboard keeps what it had";
}
} // namespace
