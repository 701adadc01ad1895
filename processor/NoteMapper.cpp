/*
 * Rewrites the notes of a MIDI block through a table indexed by note number, and loads, saves and
 * resets that table. process looks up the entry of each note-on, sends the result and stores it
 * under source channel and note; the matching note-off reads only that stored message, so an edit
 * made in between still releases the number that was sent. Successive blocks need the same
 * tracker, since a note may end in a later block than it began.
 */
#include "processor/NoteMapper.h"

#include "foundation/MidiBuffers.h"

#include <algorithm>

namespace Kelvra::Midi::NoteMapper
{
// Note 37 is pad 1 and gives 38; note 52 would be pad 16, past the table, and gives 52.
int getDefaultNumber (int note) noexcept
{
    const auto pad = note - firstPadNote;

    if (pad >= 0 && pad < (int) defaultPadNotes.size())
        return defaultPadNotes[(size_t) pad];

    return note;
}

void Mapping::reflect (Mapping& mapping, Reflector& r)
{
    r.value ("number", mapping.number);
    r.value ("type", mapping.type);

    // A loaded number of 200 becomes 127 and -5 becomes 0. The type needs no clamp, as process
    // only tests it against 0.
    if (r.isLoading())
        mapping.number.exchange (std::clamp (mapping.number.get(), 0, 127));
}

State::State()
{
    resize ((size_t) numNotes);

    for (int note = 0; note < numNotes; ++note)
        resetEntry (note);
}

void State::resetEntry (int note)
{
    if (note < 0 || note >= (int) size())
        return;

    auto& entry = (*this)[(size_t) note];
    entry.number.exchange (getDefaultNumber (note));
    entry.type.exchange (0);
}

void State::reflectMappings (State& state, Reflector& r)
{
    auto* list = r.getChild ("Mappings");

    if (list == nullptr || (r.isLoading() && ! list->isListNode()))
        return;

    if (r.isLoading())
    {
        // A list saved before the kit had all 128 notes, or cut short by hand, must not leave
        // notes without an entry: the mapper and the block index the list by note number.
        if (state.size() < (size_t) numNotes)
            state.resize ((size_t) numNotes);

        const auto numStored = std::max (0, list->getNumChildren());

        for (int i = 0; i < numNotes; ++i)
        {
            // With 100 stored elements, notes 100 to 127 are reset here, so no entry keeps a value
            // from before the load.
            if (i >= numStored)
            {
                state.resetEntry (i);
                continue;
            }

            if (auto* stored = list->getChildAt (i))
                Mapping::reflect (state[(size_t) i], *stored);
        }

        return;
    }

    for (auto& entry : state)
        if (auto* stored = list->getArrayChild ("Mapping"))
            Mapping::reflect (entry, *stored);
}

Tracker::Tracker()
{
    Midi::reserve (scratch);
}

namespace
{
    bool isNoteMessage (const juce::MidiMessageMetadata& event) noexcept
    {
        if (event.numBytes < 3)
            return false;

        // The range 0x80 to 0x9f is note-off and note-on on all 16 channels, the low four bits
        // being the channel.
        const auto status = event.data[0];
        return status >= 0x80 && status <= 0x9f;
    }

    void addMessage (juce::MidiBuffer& buffer, juce::uint8 status, juce::uint8 number, juce::uint8 value, int position)
    {
        const juce::uint8 bytes[] { status, number, value };
        Midi::add (buffer, bytes, 3, position);
    }
} // namespace

void process (Tracker& tracker, juce::MidiBuffer& buffer, const State& mappings)
{
    auto& out = tracker.scratch;
    // The result is built in a second buffer because adding to the one being iterated would
    // disturb the loop.
    out.clear();

    for (const auto event : buffer)
    {
        if (! isNoteMessage (event))
        {
            Midi::add (out, event.data, event.numBytes, event.samplePosition);
            continue;
        }

        const auto status = event.data[0];
        const auto channel = status & 0x0f;
        const auto note = event.data[1] & 0x7f;
        const auto velocity = event.data[2] & 0x7f;
        auto& sent = tracker.remembered[(size_t) channel][(size_t) note];

        if ((status & 0xf0) == 0x90 && velocity > 0)
        {
            // A list loaded shorter than 128 is completed when loaded; this only guards a list
            // that someone shrank in code.
            auto number = note;
            auto type = 0;

            if ((size_t) note < mappings.size())
            {
                const auto& entry = mappings[(size_t) note];
                number = entry.number.get();
                type = entry.type.get();
            }

            // A note-on 0x92 whose entry holds number 38 leaves as 0x92 38 with type 0, and as
            // controller message 0xb2 38 with any other type.
            if (type != 0)
                sent = { (juce::uint8) (0xb0 | channel), (juce::uint8) (number & 0x7f), (juce::uint8) velocity };
            else
                sent = { (juce::uint8) (0x90 | channel), (juce::uint8) (number & 0x7f), (juce::uint8) velocity };

            addMessage (out, sent.status, sent.number, sent.value, event.samplePosition);
            continue;
        }

        // A note-off, or a note-on with velocity 0: release what its note-on became.
        if ((sent.status & 0xf0) == 0xb0)
            addMessage (out, sent.status, sent.number, 0, event.samplePosition);
        else if ((sent.status & 0xf0) == 0x90 && sent.value > 0)
            addMessage (out, (juce::uint8) (0x80 | (sent.status & 0x0f)), sent.number, sent.value, event.samplePosition);

        // Once cleared, a repeated note-off matches neither branch above and sends nothing.
        sent = {};
    }

    // The caller's old storage becomes the next scratch, which is why each call clears it first.
    out.swapWith (buffer);
}
} // namespace Kelvra::Midi::NoteMapper
