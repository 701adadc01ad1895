/*
 * Saves a valid state to JSON, spoils parts of it, loads it back and checks what arrives. One test
 * makes lists longer than the program allows and the other writes numbers far outside their
 * ranges. Starting from a saved document keeps the structure the loader expects, so only the
 * changed values are put to the test. Afterwards the loaded state must still work: the first is
 * saved and loaded again, the second rendered.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "processor/State.h"
#include "sequencer/Lanes.h"

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;
using Kelvra::Sequencer::Modifiers::MusicalTime;
using Kelvra::Sequencer::Modifiers::StepPulseSequencer;
using Kelvra::Sequencer::Modifiers::TimedSteps;

// A file can hold lists of any length and numbers of any size: what loads is held to the limits
// the program itself keeps, and the rest of the file is ignored.
namespace
{
// Used for saving and loading alike, so that the parts written are also the parts read.
constexpr Reflector::Context wholeState { Reflector::Context::wholeState, Reflector::Context::originStateBlob };

class FileLimits : public Testing::Test
{
protected:
    static nlohmann::json repeated (const nlohmann::json& element, size_t count)
    {
        auto list = nlohmann::json::array();

        // Each entry is a copy of its own, so a test can alter the first one and leave the others
        // as they were.
        for (size_t i = 0; i < count; ++i)
            list.push_back (element);

        return list;
    }

    State state;
};

TEST_F (FileLimits, ListsInAStateAreHeldToTheirLimitsAndTheRestIsIgnored)
{
    nlohmann::json document;
    state.saveToJson (document, wholeState);

    auto& patterns = document["Seq"]["Patterns"]["Patterns"];
    ASSERT_TRUE (patterns.is_array() && ! patterns.empty());
    const auto small = patterns[0];
    patterns = repeated (small, 200);

    // Taken only after the pattern list has been replaced, since a reference into the old list
    // would no longer be valid.
    auto& pattern = patterns[0]["Events"];
    auto& lanes = pattern["Sequences"];
    ASSERT_TRUE (lanes.is_array() && ! lanes.empty());
    // The new list is complete before it is assigned, so its element may come from the very array
    // it replaces.
    lanes = repeated (lanes[0], 20);

    // Copies, not references: the array they come from is overwritten below, and the enlarged
    // pulse is then put back as its first entry.
    auto pulse = lanes[0]["Sequences"][0];
    auto step = pulse["Steps"][0];
    pulse["Steps"] = repeated (step, StepPulseSequencer::maxSteps + 8);
    // The other pulses are empty objects. They keep the document small, yet still count as pulses
    // when loaded.
    lanes[0]["Sequences"] = repeated (nlohmann::json::object(), TimedSteps::maxPulses + 5);
    lanes[0]["Sequences"][0] = pulse;
    pattern["LoopTime"]["Bars"] = repeated ({ { "num", 4 }, { "denum", 4 } }, MusicalTime::maxBars + 100);
    document["Seq"]["Seq"]["Slots"]["Slots"] = repeated (document["Seq"]["Seq"]["Slots"]["Slots"][0], 200);

    auto& pad = document["Sampler"]["Pads"]["Pads"][0];
    pad["Layers"] = repeated (pad["Layers"][0], 30);

    state.loadFromJson (document, wholeState);

    auto& loaded = state.sequencer.patterns.patterns;
    // Has to hold before the first pattern is used. Lists are cut and not refused: 200 patterns
    // leave the permitted number, and 20 lanes leave 16.
    ASSERT_EQ (loaded.size(), (size_t) Patterns::maxPatterns);
    EXPECT_EQ (state.sequencer.slots.slots.size(), (size_t) Patterns::maxPatterns);

    auto& container = loaded[0]->container;
    EXPECT_EQ (container.lanes.size(), 16u);
    EXPECT_EQ (container.time.bars.size(), (size_t) MusicalTime::maxBars);
    EXPECT_EQ (container.lanes[0]->pulses.size(), (size_t) TimedSteps::maxPulses);
    EXPECT_EQ (container.lanes[0]->pulses[0]->steps.size(), (size_t) StepPulseSequencer::maxSteps);
    EXPECT_EQ (state.kit.content.pads.pads[0].layers.size(), (size_t) Audio::DrumSampler::Pad::maxLayers);

    // What the program makes keeps to the same limits: no bar is added past the last one allowed.
    container.insertBar ((int) container.time.bars.size() - 1);
    EXPECT_EQ (container.time.bars.size(), (size_t) MusicalTime::maxBars);

    // And it saves and loads again as it is.
    nlohmann::json saved;
    // Compares two saves with each other and not with the document, which still holds the overlong
    // lists. If loading changed anything in a state already within its limits, the second save
    // would differ.
    state.saveToJson (saved, wholeState);
    State again;
    again.loadFromJson (saved, wholeState);
    nlohmann::json savedAgain;
    again.saveToJson (savedAgain, wholeState);
    EXPECT_EQ (savedAgain["Seq"], saved["Seq"]);
}

TEST_F (FileLimits, NumbersInAStateAreBroughtWithinTheirRanges)
{
    nlohmann::json document;
    state.saveToJson (document, wholeState);

    auto& pattern = document["Seq"]["Patterns"]["Patterns"][0]["Events"];
    pattern["LoopTime"]["Bars"][0] = { { "num", 1000 }, { "denum", 1000000 } };
    auto& pulse = pattern["Sequences"][0]["Sequences"][0];
    pulse["length"] = 1.0e308;
    pulse["duration"] = 8.0e307;
    auto& step = pulse["Steps"][0];
    // 8.0e307 is a valid double but far beyond what a float can hold, so the velocity must still
    // come out as 1 and not as infinity.
    step["Event"] = { { "noteNum", 1000000000 }, { "velocity", 8.0e307 }, { "channel", -5 } };
    step["Time"] = { { "start", 1.0e308 }, { "length", -1.0e308 } };

    document["Seq"]["Seq"]["Slots"]["Live"]["quantize"] = 1.0e-300;
    document["Channel"] = 99;

    auto& randomizer = document["Seq"]["Randomizer"]["Randomize"];
    ASSERT_TRUE (randomizer.is_object());
    randomizer["velocityRange"] = { { "start", -1.0e308 }, { "end", 1.0e308 } };
    randomizer["triggerChance"] = 1.0e300;
    randomizer["possibleNotes"] = { { { "value", 3 } }, { { "value", 99 } }, { { "value", -1 } } };

    state.loadFromJson (document, wholeState);

    auto& container = state.sequencer.patterns.patterns[0]->container;
    // Each part of the signature is limited by itself: 1000 becomes 32 and 1000000 becomes 16.
    EXPECT_EQ (container.time.bars[0].num, 32);
    EXPECT_EQ (container.time.bars[0].denum, 16);

    const auto& loadedPulse = *container.lanes[0]->pulses[0];
    EXPECT_EQ (loadedPulse.gate, 1.0);
    EXPECT_EQ (loadedPulse.duration.duration, MusicalTime::maxLength);
    const auto& loadedStep = loadedPulse.steps[0];
    EXPECT_EQ (loadedStep.event.velocity, 1.0f);
    // A start of 1.0e308 comes down to 1 and a length of -1.0e308 comes up to 0, so the step has
    // no negative extent.
    EXPECT_EQ (loadedStep.time.start, 1.0);
    EXPECT_EQ (loadedStep.time.length, 0.0);

    // This one is limited from below: 1.0e-300 is raised to 1/64, while channel 99 is lowered to
    // 16.
    EXPECT_EQ (state.sequencer.slots.live->quantize.get(), 1.0 / 64.0);
    EXPECT_EQ (state.params.channel.get(), 16);

    const auto& settings = state.sequencer.randomizer.settings;
    EXPECT_EQ (settings.velocityRange.start, 0.0f);
    EXPECT_EQ (settings.velocityRange.end, 1.0f);
    EXPECT_EQ (settings.triggerChance, 1.0f);
    // Entries outside the pad range are dropped, not moved to the nearest pad: of 3, 99 and -1
    // only 3 stays. Limiting them would have added pads the file never named.
    EXPECT_EQ (settings.possibleNotes, (std::vector<int> { 3 }));

    // The pattern still renders, to a finite end.
    state.sequencer.syncSlotsToPatterns();
    // An end is start plus length, and two values near 1.0e308 can add up to infinity in a double.
    // A finite end for every note shows that the limits took effect before rendering.
    for (const auto& note : state.sequencer.slots.slots[0].rendered.events)
        ASSERT_TRUE (std::isfinite (note.time.getEnd()));
}
} // namespace
