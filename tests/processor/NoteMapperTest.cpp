/*
 * Checks how the note mapper rewrites one block of MIDI and how its table survives saving and
 * loading. Tests write MIDI as plain event lists; a helper turns such a list into a buffer, has
 * the mapper change that buffer in place, and reads it back as a list to compare. The tracker
 * handed to each call remembers which notes are held, so calls that share a tracker depend on
 * their order. Saving and loading both go through the same reflection function, once with a saver
 * and once with a loader.
 */
#include "support/TestSupport.h"

#include "foundation/MidiBuffers.h"

#include "foundation/JsonReflector.h"
#include "processor/NoteMapper.h"

#include <nlohmann/json.hpp>

#include <vector>

using namespace Kelvra;
using namespace Kelvra::Midi;

namespace
{
struct Event
{
    // The channel sits in the low four bits of the status byte, so 0x91 is a note-on on the second
    // channel, and comparing the status compares the channel too.
    int status, number, value, sample;

    bool operator== (const Event& other) const
    {
        return status == other.status && number == other.number && value == other.value && sample == other.sample;
    }
};

// GoogleTest finds this operator through the argument's namespace and prints a failed comparison
// readably, for example "91 38 80 @0".
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << juce::String::toHexString (e.status) << " " << e.number << " " << e.value << " @" << e.sample;
}

juce::MidiBuffer makeBuffer (const std::vector<Event>& events)
{
    juce::MidiBuffer buffer;
    Midi::reserve (buffer); // as the audio thread's buffers are

    for (const auto& e : events)
    {
        // Three bytes are written for every event, so this helper suits only messages with two
        // data bytes, such as notes, controllers and pitch bend.
        const juce::uint8 bytes[] { (juce::uint8) e.status, (juce::uint8) e.number, (juce::uint8) e.value };
        buffer.addEvent (bytes, 3, e.sample);
    }

    return buffer;
}

std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;

    // A data byte that a message lacks becomes -1, which no MIDI byte can equal, so a shortened
    // message never passes for a complete one.
    for (const auto meta : buffer)
        events.push_back ({ meta.data[0], meta.numBytes > 1 ? meta.data[1] : -1, meta.numBytes > 2 ? meta.data[2] : -1, meta.samplePosition });

    return events;
}

// Only the numbers are overwritten; the types keep their default 0, which maps a note to a note.
NoteMapper::State identityMapping()
{
    NoteMapper::State state;

    for (int note = 0; note < NoteMapper::numNotes; ++note)
        state[(size_t) note].number = note;

    return state;
}

std::vector<Event> mapped (NoteMapper::Tracker& tracker, const NoteMapper::State& state, const std::vector<Event>& in)
{
    // The mapper's result replaces the buffer's content, so the same buffer is read back
    // afterwards. The tracker is changed as well and carries its held notes into the next call.
    auto buffer = makeBuffer (in);
    NoteMapper::process (tracker, buffer, state);
    return eventsOf (buffer);
}

nlohmann::json saveMappings (NoteMapper::State& state)
{
    Json::Saver saver ({}, "");
    NoteMapper::State::reflectMappings (state, saver);
    nlohmann::json document;
    saver.write (document);
    return document;
}

void loadMappings (NoteMapper::State& state, const nlohmann::json& document)
{
    Json::Loader loader ({}, document);
    NoteMapper::State::reflectMappings (state, loader);
}
} // namespace

TEST (NoteMapping, TheIdentityMappingLeavesChannelNoteAndVelocityAsTheyWere)
{
    const auto state = identityMapping();
    NoteMapper::Tracker tracker;
    // The releases arrive with velocities 64 and 0 on purpose: they must leave with 100 and 1, the
    // velocities of their note-ons. The last note stays held.
    const std::vector<Event> in { { 0x90, 36, 100, 0 }, { 0x9f, 127, 1, 3 }, { 0x80, 36, 64, 5 }, { 0x8f, 127, 0, 5 }, { 0x95, 0, 127, 9 } };

    const std::vector<Event> expected { { 0x90, 36, 100, 0 }, { 0x9f, 127, 1, 3 }, { 0x80, 36, 100, 5 }, { 0x8f, 127, 1, 5 }, { 0x95, 0, 127, 9 } };
    EXPECT_EQ (mapped (tracker, state, in), expected); // a note-off carries its note-on's velocity
}

TEST (NoteMapping, PadNotesGoToTheMappedNotesAndOtherMessagesPassInOrder)
{
    NoteMapper::State state; // the kit's defaults
    NoteMapper::Tracker tracker;
    // By default 37 maps to 38 and 40 to 42. The last event is a note-on with velocity 0, which
    // counts as a release and leaves as a real note-off, status 0x80, with the remembered velocity
    // 70.
    const std::vector<Event> in { { 0xb0, 7, 90, 0 }, { 0x91, 37, 80, 0 }, { 0x90, 40, 70, 0 }, { 0xe0, 0, 64, 2 }, { 0x81, 37, 0, 4 }, { 0x90, 40, 0, 4 } };

    const std::vector<Event> expected { { 0xb0, 7, 90, 0 }, { 0x91, 38, 80, 0 }, { 0x90, 42, 70, 0 }, { 0xe0, 0, 64, 2 }, { 0x81, 38, 80, 4 }, { 0x80, 42, 70, 4 } };
    EXPECT_EQ (mapped (tracker, state, in), expected);
}

TEST (NoteMapping, EveryNoteOffReleasesWhatItsNoteOnBecameWhateverTheMappingSaysByThen)
{
    auto state = identityMapping();
    NoteMapper::Tracker tracker;

    // Note 36 to controller 20, note 38 to note 50; then the user changes both mappings.
    state[36].type = 1;
    // 20 + 128 is 148, and 148 & 127 is 20 again, so the controller number stays valid.
    state[36].number = 20 + 128; // only the low seven bits are sent
    state[38].number = 50;
    EXPECT_EQ (mapped (tracker, state, { { 0x92, 36, 99, 1 }, { 0x92, 38, 90, 1 } }),
               (std::vector<Event> { { 0xb2, 20, 99, 1 }, { 0x92, 50, 90, 1 } }));

    state[36].type = 0;
    state[36].number = 60;
    state[38].type = 1;
    // Both releases follow the remembered mapping: controller 20 falls to 0 although note 36 is
    // now a note again, and note 50 gets its note-off although 38 now maps to a controller.
    EXPECT_EQ (mapped (tracker, state, { { 0x82, 36, 0, 0 }, { 0x92, 38, 0, 7 } }),
               (std::vector<Event> { { 0xb2, 20, 0, 0 }, { 0x82, 50, 90, 7 } }));

    // Released once: a second note-off finds nothing held and is dropped.
    EXPECT_TRUE (mapped (tracker, state, { { 0x82, 36, 0, 0 }, { 0x82, 38, 0, 0 } }).empty());
}

TEST (NoteMapping, ARepeatedNoteOnReplacesWhatIsRememberedAndNoteOffsWithoutNoteOnAreDropped)
{
    auto state = identityMapping();
    NoteMapper::Tracker tracker;
    state[40].number = 41;
    // The output is ignored; the call only makes the tracker remember 41 for note 40, which the
    // next note-on must overwrite with 43.
    mapped (tracker, state, { { 0x90, 40, 100, 0 } });
    state[40].number = 43;

    // The second note-on (on another channel nothing is held) is what the note-off releases.
    EXPECT_EQ (mapped (tracker, state, { { 0x90, 40, 90, 0 }, { 0x81, 40, 0, 1 }, { 0x80, 40, 0, 2 } }),
               (std::vector<Event> { { 0x90, 43, 90, 0 }, { 0x80, 43, 90, 2 } }));
}

TEST (NoteMapping, AMappingShrunkInCodeMapsTheMissingNotesToThemselves)
{
    NoteMapper::State state;
    // Note 100 now lies beyond the ten entries, so the mapper has to handle the missing index on
    // both the note-on and the note-off.
    state.resize (10);
    NoteMapper::Tracker tracker;

    EXPECT_EQ (mapped (tracker, state, { { 0x90, 100, 1, 0 }, { 0x80, 100, 0, 1 } }),
               (std::vector<Event> { { 0x90, 100, 1, 0 }, { 0x80, 100, 1, 1 } }));
}

TEST (NoteMapping, MappingsSaveAsAListAndLoadBack)
{
    NoteMapper::State saved;
    saved[45].number = 77;
    saved[45].type = 1;
    const auto document = saveMappings (saved);

    ASSERT_TRUE (document["Mappings"].is_array());
    // An entry's place in the list is its note number, which is why entries hold no note of their
    // own.
    ASSERT_EQ (document["Mappings"].size(), 128u);
    EXPECT_EQ (document["Mappings"][45], (nlohmann::json { { "number", 77 }, { "type", 1 } }));
    EXPECT_EQ (document["Mappings"][37], (nlohmann::json { { "number", 38 }, { "type", 0 } }));

    // Starting from the identity rather than the defaults exposes a load that does nothing: note
    // 37 would stay 37 instead of becoming 38.
    auto loaded = identityMapping();
    loadMappings (loaded, document);

    for (int note = 0; note < NoteMapper::numNotes; ++note)
    {
        EXPECT_EQ (loaded[(size_t) note].number.get(), saved[(size_t) note].number.get()) << note;
        EXPECT_EQ (loaded[(size_t) note].type.get(), saved[(size_t) note].type.get()) << note;
    }
}

TEST (NoteMapping, LoadedValuesFollowTheTextRulesAndMissingKeysKeepTheirValues)
{
    NoteMapper::State state;
    // These values differ from the defaults, so a key that is kept can be told from one that is
    // reset.
    state[2].type = 1;
    state[3].number = 9;
    state[4].number = 9;

    auto document = saveMappings (state);
    document["Mappings"][0] = { { "number", "40" }, { "type", 0 } };
    // Text without leading digits reads as 0, while " 1x" reads as 1: the blank is skipped and
    // reading stops at the x.
    document["Mappings"][1] = { { "number", "no digits" }, { "type", " 1x" } };
    document["Mappings"][2] = { { "number", 5 } };           // type stays 1
    document["Mappings"][3] = nlohmann::json::object();       // both stay
    document["Mappings"][4] = { { "number", "99999999999" } }; // out of range

    loadMappings (state, document);

    EXPECT_EQ (state[0].number.get(), 40);
    EXPECT_EQ (state[1].number.get(), 0);
    EXPECT_EQ (state[1].type.get(), 1);
    EXPECT_EQ (state[2].number.get(), 5);
    EXPECT_EQ (state[2].type.get(), 1);
    EXPECT_EQ (state[3].number.get(), 9);
    EXPECT_EQ (state[4].number.get(), 0);
}

TEST (NoteMapping, AShortListFromAFileIsCompletedWithDefaultsAndALongOneIsCutAt128)
{
    auto state = identityMapping();
    state[36].number = 0; // not what the file holds nor the default: must not survive
    // The short list ends long before this entry, so completing the list has to reset its type to
    // 0.
    state[127].type = 1;

    nlohmann::json shortList;
    shortList["Mappings"] = nlohmann::json::array ({ { { "number", 70 }, { "type", 0 } }, { { "number", 71 }, { "type", 1 } } });
    loadMappings (state, shortList);

    ASSERT_EQ (state.size(), 128u);
    EXPECT_EQ (state[0].number.get(), 70);
    EXPECT_EQ (state[1].type.get(), 1);

    for (int note = 2; note < NoteMapper::numNotes; ++note)
    {
        EXPECT_EQ (state[(size_t) note].number.get(), NoteMapper::getDefaultNumber (note)) << note;
        EXPECT_EQ (state[(size_t) note].type.get(), 0) << note;
    }

    EXPECT_EQ (state[37].number.get(), 38);
    EXPECT_EQ (state[60].number.get(), 60);

    nlohmann::json emptyList;
    emptyList["Mappings"] = nlohmann::json::array();
    state[0].number = 5;
    // An empty list still counts as a list and resets every entry to its default, unlike a
    // document without the key.
    loadMappings (state, emptyList);
    EXPECT_EQ (state.size(), 128u);
    EXPECT_EQ (state[0].number.get(), 0);

    const auto* before = state.data();
    nlohmann::json longList;
    longList["Mappings"] = nlohmann::json::array();

    for (int i = 0; i < 200; ++i)
        longList["Mappings"].push_back ({ { "number", i % 100 }, { "type", 0 } });

    loadMappings (state, longList);
    EXPECT_EQ (state.size(), 128u);
    EXPECT_EQ (state.data(), before); // never reallocated under the audio thread
    // Entry 127 holds 127 % 100 = 27, which shows that the first 128 entries of the long list are
    // the ones kept.
    EXPECT_EQ (state[127].number.get(), 27);

    // Without "Mappings" nothing changes.
    loadMappings (state, nlohmann::json::object());
    EXPECT_EQ (state[127].number.get(), 27);
}
