/*
 * Saves patterns, lanes, clips, playback slots and bar lists through a Reflector, loads them back,
 * and compares the result with the original or with a document written out by hand. Tests hand a
 * reflect callback to saveJson or loadJson, so one member function of the object serves both
 * directions and the Reflector passed in decides which way values move. The round trip test runs
 * for each entry of `backends` and compares rendered notes as well as fields. Other tests load
 * small JSON nodes over objects that already hold values, because loading works in place and what
 * a node leaves out has to survive.
 */
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/TreeReflector.h"

#include <cmath>
#include <functional>
#include <tuple>

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
using ReflectFunc = std::function<void (Reflector&)>;

// Reflects first and writes second: write() puts out what the callback has passed to the saver by
// then. The members land at the top level, so tests can index the document directly.
nlohmann::json saveJson (const ReflectFunc& reflect)
{
    Json::Saver saver ({}, "");
    reflect (saver);
    nlohmann::json document;
    saver.write (document);
    return document;
}

void loadJson (const nlohmann::json& document, const ReflectFunc& reflect)
{
    Json::Loader loader ({}, document);
    reflect (loader);
}

/** Saves with one back end, and loads back what a file of that back end would hold. */
struct Backend
{
    const char* name;
    std::function<void (const ReflectFunc& save, const ReflectFunc& load)> roundTrip;
};

// Each round trip goes through the written form, text or XML, and not just through objects in
// memory, so a value lost or rounded in writing shows up in the comparison.
const Backend backends[] = {
    { "JSON",
      [] (const ReflectFunc& save, const ReflectFunc& load)
      {
          const auto text = Json::toText (saveJson (save));
          const auto document = Json::parse (text.c_str());
          loadJson (document, load);
      } },
    { "tree",
      [] (const ReflectFunc& save, const ReflectFunc& load)
      {
          Serializing::TreeSaver saver ({}, "Tree");
          save (saver);
          const auto xml = saver.getTree().createXml();
          const auto tree = juce::ValueTree::fromXml (*xml);
          Serializing::TreeLoader loader ({}, tree);
          load (loader);
      } },
};

/** The rendered notes in a fixed order, times rounded to 1e-12 quarter notes: XML keeps numbers
    as text with about 15 significant digits, which can move the last bit of a slice's time. */
std::vector<std::tuple<double, double, int, float, int, bool>> notesOf (const RenderedEvents& record)
{
    // For example, 1/3 stored with 15 digits comes back about 3e-16 lower; times 1e12 both round
    // to 333333333333, so the rows compare equal.
    const auto rounded = [] (double t) { return std::round (t * 1e12) / 1e12; };
    std::vector<std::tuple<double, double, int, float, int, bool>> rows;

    for (const auto& note : record.events)
        rows.emplace_back (rounded (note.time.start), rounded (note.time.length), note.event.noteNum, note.event.velocity, note.event.channel, note.enabled);

    // Tuples sort by start, then length, note and so on, so two renders of the same notes match in
    // whatever order they were produced.
    std::sort (rows.begin(), rows.end());
    return rows;
}

/** A pattern with a bit of everything a user sets: signatures, slices, velocities, notes, gates,
    grids, a muted lane, a pulse of its own length and a named pattern. */
std::unique_ptr<LoopFitter> makeRichPattern()
{
    // Four lanes over 4 + 3 + 3.5 = 10.5 quarter notes. The edits below index lanes 0 to 3 and
    // pulses up to 5, so a smaller layout would break them.
    auto pattern = makePattern ({ { 4, 4 }, { 3, 4 }, { 7, 8 } }, 4);
    pattern->name = "B";
    auto& lanes = pattern->container.lanes;
    lanes[0]->name = "kick";

    auto& sliced = *lanes[0]->pulses[2];
    sliced.name = "sliced";
    sliced.gate = 0.5;
    sliced.grid = 3;
    // Has to come before the edits of steps[2], which exists only once three steps are laid out.
    layOutSteps (sliced, 3, { 0, 2 });
    sliced.steps[2].event.noteNum = 38;
    sliced.steps[2].event.velocity = 0.25f;

    lanes[1]->mute = true;
    lanes[2]->pulses[4]->steps[0].event.channel = 9;
    lanes[2]->pulses[5]->duration.mode = 0;
    lanes[2]->pulses[5]->duration.time.bars = { { 1, 8 } };
    lanes[3]->pulses.erase (3, 14);
    lanes[3]->duration.duration = 2.0;
    return pattern;
}

class PatternSerialisation : public Testing::Test
{
};

TEST_F (PatternSerialisation, SavedPatternLoadsBackToAnEqualRenderThroughBothBackEnds)
{
    for (const auto& backend : backends)
    {
        const auto original = makeRichPattern();
        LoopFitter loaded;

        backend.roundTrip ([&] (Reflector& r) { original->reflectNamed (r); },
                           [&] (Reflector& r) { loaded.reflectNamed (r); });

        EXPECT_EQ (loaded.name, "B") << backend.name;
        // Asserted rather than expected, because the checks below index the lanes.
        ASSERT_EQ (loaded.container.lanes.size(), 4u) << backend.name;
        EXPECT_EQ (loaded.container.time.bars, original->container.time.bars) << backend.name;
        EXPECT_TRUE (loaded.container.lanes[1]->mute) << backend.name;
        EXPECT_EQ (loaded.container.lanes[0]->name, "kick") << backend.name;
        EXPECT_EQ (loaded.container.lanes[0]->pulses[2]->grid, 3) << backend.name;

        const auto expected = renderOf (*original);
        const auto actual = renderOf (loaded);
        // Comparing renders covers what is not checked field by field, such as the step on channel
        // 9 and the pulse with its own 1/8 bar.
        EXPECT_EQ (notesOf (actual), notesOf (expected)) << backend.name;
        EXPECT_EQ (actual.range.length, expected.range.length) << backend.name;
        EXPECT_EQ (actual.playHeads.size(), expected.playHeads.size()) << backend.name;

        // Through JSON nothing changes at all: saving what was loaded writes the same document.
        if (backend.name == std::string ("JSON"))
            EXPECT_EQ (saveJson ([&] (Reflector& r) { loaded.reflectNamed (r); }),
                       saveJson ([&] (Reflector& r) { original->reflectNamed (r); }));
    }
}

// Compares the whole document, so an added, missing or renamed key fails just like a wrong value.
// nlohmann::json compares objects by key, so the order in the text does not matter.
TEST_F (PatternSerialisation, PatternIsSavedUnderItsOwnKeysAndNesting)
{
    const auto pattern = makePattern ({ { 4, 4 } }, 1);
    pattern->name = "A";
    auto& pulses = pattern->container.lanes[0]->pulses;
    pulses.resize (1);
    // 0.5 is the same number as float and as double, so the saved value equals the parsed one;
    // 0.8f would widen to 0.800000011920929 and differ from 0.8.
    pulses[0]->steps[0].event.velocity = 0.5f;

    const auto expected = nlohmann::json::parse (R"({
        "name": "A",
        "Events": {
            "name": "",
            "Sequences": [ {
                "name": "",
                "Sequences": [ {
                    "name": "",
                    "Duration": { "Time": { "Bars": [ { "num": 4, "denum": 4 } ] }, "duration": 1.0, "mode": 1 },
                    "length": 0.98,
                    "Steps": [ {
                        "enabled": true,
                        "Time": { "start": 0.0, "length": 0.98 },
                        "Event": { "noteNum": 36, "velocity": 0.5, "channel": 1 }
                    } ],
                    "grid": 1
                } ],
                "Duration": { "Time": { "Bars": [ { "num": 4, "denum": 4 } ] }, "duration": 4.0, "mode": 0 },
                "mute": false,
                "solo": false
            } ],
            "LoopTime": { "Bars": [ { "num": 4, "denum": 4 } ] }
        }
    })");

    EXPECT_EQ (saveJson ([&] (Reflector& r) { pattern->reflectNamed (r); }), expected);
}

// Chance and velocity range are no part of the saved event. A new sequencer therefore ends up with
// 1, 0 and 0, while loading over existing steps leaves their values alone.
TEST_F (PatternSerialisation, LoadedStepsKeepTheChanceAndVelocityRangeTheyHad)
{
    StepPulseSequencer source;
    layOutSteps (source, 2, { 1 });
    source.steps[0].event.chance = 0.25f;
    source.steps[1].event.velocityMax = 0.5f;
    const auto saved = saveJson ([&] (Reflector& r) { source.reflectNamed (r); });

    StepPulseSequencer fresh;
    loadJson (saved, [&] (Reflector& r) { fresh.reflectNamed (r); });
    ASSERT_EQ (fresh.steps.size(), 2u);
    EXPECT_TRUE (fresh.steps[1].enabled);
    EXPECT_EQ (fresh.steps[1].time.start, 0.5);

    for (const auto& step : fresh.steps)
    {
        EXPECT_EQ (step.event.chance, 1.0f);
        EXPECT_EQ (step.event.velocityMin, 0.0f);
        EXPECT_EQ (step.event.velocityMax, 0.0f);
    }

    // The stored list has as many steps as `source` holds, so both are loaded in place and keep
    // the fields the document does not mention.
    loadJson (saved, [&] (Reflector& r) { source.reflectNamed (r); });
    EXPECT_EQ (source.steps[0].event.chance, 0.25f);
    EXPECT_EQ (source.steps[1].event.velocityMax, 0.5f);
}

TEST_F (PatternSerialisation, PlainDurationOfZeroOrMoreWinsOverTheDurationChild)
{
    const struct
    {
        const char* node;
        double duration;
        int mode;
    } cases[] = {
        { R"({ "duration": 2.5, "Duration": { "duration": 7.0, "mode": 0 } })", 2.5, 1 },
        { R"({ "duration": 0.0 })", 0.0, 1 },
        { R"({ "duration": -1.0, "Duration": { "duration": 7.0, "mode": 1 } })", 7.0, 1 },
        { R"({ "Duration": { "duration": 7.0 } })", 7.0, 0 },
        { R"({ "mute": true })", 4.0, 0 },
    };

    for (const auto& c : cases)
    {
        TimedSteps lane;
        const auto document = nlohmann::json::parse (c.node);
        loadJson (document, [&] (Reflector& r) { lane.reflectNamed (r); });
        EXPECT_EQ (lane.duration.duration, c.duration) << c.node;
        EXPECT_EQ (lane.duration.mode, c.mode) << c.node;
    }
}

// Five lanes shrink to three or grow to seven. Entries at existing places are loaded into the
// lanes there, which stay the same objects and keep whatever the entry leaves out.
TEST_F (PatternSerialisation, LoadedListsTakeTheStoredLengthAndKeepTheEntriesInPlace)
{
    const struct
    {
        const char* node;
        size_t lanes;
        bool keepsFirst;
    } cases[] = {
        { R"({ "Sequences": [ { "mute": true }, {}, {} ] })", 3, true },
        { R"({ "Sequences": [ { "mute": true }, {}, {}, {}, {}, {}, {} ] })", 7, true },
        { R"({ "Sequences": [] })", 0, false },
        { R"({ "Sequences": null })", 0, false }, // how an empty list is saved
        { R"({ "name": "kept" })", 5, true },
        // A node that is no list leaves the lanes as they were.
        { R"({ "Sequences": "oops" })", 5, true },
        { R"({ "Sequences": 12 })", 5, true },
        { R"({ "Sequences": true })", 5, true },
    };

    for (const auto& c : cases)
    {
        auto pattern = makePattern ({ { 4, 4 } }, 5);
        auto& container = pattern->container;
        // Kept only to compare addresses; it is not dereferenced, since the lane may be gone after
        // loading.
        const auto* first = container.lanes[0].get();

        const auto document = nlohmann::json::parse (c.node);
        loadJson (document, [&] (Reflector& r) { container.reflectNamed (r); });

        ASSERT_EQ (container.lanes.size(), c.lanes) << c.node;

        if (c.keepsFirst)
        {
            EXPECT_EQ (container.lanes[0].get(), first) << c.node;
            EXPECT_EQ (container.lanes[0]->pulses.size(), 4u) << c.node;
        }

        // Lanes 0 to 4 came with the pattern, so this runs only for the row of seven and checks
        // that lanes 5 and 6 start with defaults.
        for (size_t i = 5; i < c.lanes; ++i)
        {
            const auto& added = *container.lanes[i];
            EXPECT_FALSE (added.mute || added.solo);
            EXPECT_EQ (added.duration.getLength(), 4.0);
            EXPECT_EQ (added.channel, 1);
            EXPECT_TRUE (added.pulses.empty());
        }
    }
}

TEST_F (PatternSerialisation, LoadingNotifiesEveryPulseLaneBarListAndPatternOnce)
{
    const auto source = makePattern ({ { 4, 4 } }, 1);
    const auto saved = saveJson ([&] (Reflector& r) { source->reflectNamed (r); });

    auto target = makePattern ({ { 4, 4 } }, 1);
    auto& container = target->container;
    int pulse = 0, lane = 0, bars = 0, pattern = 0;
    // The listeners hang on the target's own objects. Source and target have the same layout, so
    // loading keeps those objects; a replaced lane or pulse would leave its count at 0.
    Events::Listener pulseListener (container.lanes[0]->pulses[0]->broadcaster, [&] { ++pulse; }, false);
    Events::Listener laneListener (container.lanes[0]->broadcaster, [&] { ++lane; }, false);
    Events::Listener barsListener (container.time.barsChanged, [&] { ++bars; }, false);
    Events::Listener patternListener (container.broadcaster, [&] { ++pattern; }, false);

    loadJson (saved, [&] (Reflector& r) { target->reflectNamed (r); });
    EXPECT_EQ (std::make_tuple (pulse, lane, bars, pattern), std::make_tuple (1, 1, 1, 1));
}

// The child is wrapped in an object whose single key names its type, and loading creates the
// matching class from that key.
TEST_F (PatternSerialisation, ClipChildIsSavedAndLoadedUnderItsTypeName)
{
    Clip clip;
    clip.mod = std::make_unique<StepPulseSequencer>();
    clip.mod->name = "pulse";
    clip.time = { 1.0, 2.0 };
    const auto saved = saveJson ([&] (Reflector& r) { clip.reflectNamed (r); });
    ASSERT_TRUE (saved["Mod"].is_object());
    EXPECT_EQ (saved["Mod"].size(), 1u);
    EXPECT_EQ (saved["Mod"]["StepPulseSeq"]["name"], "pulse");
    EXPECT_EQ (saved["Time"]["length"], 2.0);

    Clip loaded;
    loadJson (saved, [&] (Reflector& r) { loaded.reflectNamed (r); });
    EXPECT_NE (dynamic_cast<StepPulseSequencer*> (loaded.mod.get()), nullptr);
    EXPECT_EQ (loaded.mod->name, "pulse");
    EXPECT_EQ (loaded.time.start, 1.0);

    // The node offers two types, and the NoteList takes the place of the pulse sequencer.
    // nlohmann::json keeps keys sorted, so "NoteList" comes first in the document although it is
    // written second.
    const auto both = nlohmann::json::parse (R"({ "Mod": { "TimedSteps": { "mute": true }, "NoteList": { "name": "notes" } } })");
    loadJson (both, [&] (Reflector& r) { loaded.reflectNamed (r); });
    ASSERT_NE (dynamic_cast<NoteList*> (loaded.mod.get()), nullptr);
    EXPECT_EQ (loaded.mod->name, "notes");

    // A type name that yields no child leaves the present one alone, down to the same object.
    const auto unknown = nlohmann::json::parse (R"({ "Mod": { "Sampler": {} } })");
    auto* before = loaded.mod.get();
    loadJson (unknown, [&] (Reflector& r) { loaded.reflectNamed (r); });
    EXPECT_EQ (loaded.mod.get(), before);
}

TEST_F (PatternSerialisation, SlotThatRefersToItsPatternSavesNoChildAndKeepsTheReference)
{
    // Declared before the slots, so the pattern outlives the ModRefs that were given its address.
    LoopFitter pattern;
    PlaybackSlot slot;
    slot.clip.mod = std::make_unique<ModRef> (&pattern);
    slot.playing = true;

    const auto saved = saveJson ([&] (Reflector& r) { slot.reflect (r); });
    EXPECT_TRUE (saved["Clip"]["Mod"].is_null());
    EXPECT_EQ (saved["playing"], true);
    EXPECT_EQ (saved["looping"], false);
    EXPECT_FALSE (saved.contains ("length"));

    PlaybackSlot loaded;
    loaded.clip.mod = std::make_unique<ModRef> (&pattern);
    auto* reference = loaded.clip.mod.get();
    loadJson (saved, [&] (Reflector& r) { loaded.reflect (r); });
    EXPECT_EQ (loaded.clip.mod.get(), reference);
    EXPECT_TRUE (loaded.playing);

    // A reference on its own is saved as its target, and loads into it.
    ModRef direct (&pattern);
    pattern.name = "C";
    EXPECT_EQ (saveJson ([&] (Reflector& r) { direct.reflectNamed (r); }),
               saveJson ([&] (Reflector& r) { pattern.reflectNamed (r); }));
    loadJson (nlohmann::json::parse (R"({ "name": "D" })"), [&] (Reflector& r) { direct.reflectNamed (r); });
    EXPECT_EQ (pattern.name, "D");
}

// An empty list clears the bars, a missing key or a node that is no list leaves all three, and an
// empty entry keeps the bar at its place. Listeners hear exactly one notification each time, even
// if nothing changed.
TEST_F (PatternSerialisation, BarListsLoadEmptyOrStayAndAlwaysNotify)
{
    const struct
    {
        const char* node;
        size_t bars;
    } cases[] = {
        { R"({ "Bars": [] })", 0 },
        { R"({ "Bars": [ { "num": 7, "denum": 8 }, {} ] })", 2 },
        { R"({})", 3 },
        { R"({ "Bars": 5 })", 3 },
        { R"({ "Bars": "4/4" })", 3 },
    };

    for (const auto& c : cases)
    {
        MusicalTime time;
        // 3/4 differs from the 4/4 default, so a kept bar can be told from a reset one.
        time.bars = { { 3, 4 }, { 3, 4 }, { 3, 4 } };
        int notified = 0;
        Events::Listener listener (time.barsChanged, [&] { ++notified; }, false);

        const auto document = nlohmann::json::parse (c.node);
        loadJson (document, [&] (Reflector& r) { time.reflect (r); });
        EXPECT_EQ (time.bars.size(), c.bars) << c.node;
        EXPECT_EQ (notified, 1) << c.node;

        if (c.bars == 2)
            EXPECT_EQ (time.bars, (Bars { { 7, 8 }, { 3, 4 } }));
    }
}

// Each part of a bar that is zero or negative becomes 4 on its own: 7/0 turns into 7/4, 0/8 into
// 4/8 and -2/-4 into 4/4.
TEST_F (PatternSerialisation, BarsThatWouldMakeEndlessLengthsLoadWithTheDefaultsAndRenderingEnds)
{
    const auto document = nlohmann::json::parse (R"({
        "Events": {
            "LoopTime": { "Bars": [ { "num": 7, "denum": 0 }, { "num": 0, "denum": 8 }, { "num": -2, "denum": -4 } ] },
            "Sequences": [ { "duration": 0.0, "Sequences": [ { "duration": 0.0, "Steps": [ { "enabled": true } ] } ] },
                           { "duration": 0.0, "Sequences": [] },
                           { "Duration": { "duration": -2.0, "mode": 1 },
                             "Sequences": [ { "Duration": { "duration": -3.0, "mode": 1 }, "Steps": [ { "enabled": true } ] } ] } ]
        }
    })");

    LoopFitter pattern;
    loadJson (document, [&] (Reflector& r) { pattern.reflectNamed (r); });

    EXPECT_EQ (pattern.container.time.bars, (Bars { { 7, 4 }, { 4, 8 }, { 4, 4 } }));
    const auto out = renderOf (pattern);
    // The bars add up to 7 + 2 + 4 quarter notes.
    EXPECT_EQ (out.range.length, 13.0);
    // Lanes of no or negative length play once instead of repeating without end.
    EXPECT_EQ (out.events.size(), 2u);
}
} // namespace
