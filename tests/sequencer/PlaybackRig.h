#pragma once

#include "foundation/MidiBuffers.h"
#include "processor/LiveSlots.h"
#include "processor/SlotRing.h"
#include "sequencer/PatternController.h"
#include "sequencer/Transport.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace Kelvra::Testing
{
/** A MIDI event of a whole run, at its sample counted from the run's start. */
struct PlayedEvent
{
    int status, note, velocity;
    int64_t sample;

    bool operator== (const PlayedEvent& other) const
    {
        return status == other.status && note == other.note && velocity == other.velocity && sample == other.sample;
    }
};

struct SlotNote
{
    double start, length;
    int note;
};

/** A playing, looping slot of `length` quarter notes with the given notes (channel 1). */
inline Sequencer::PlaybackSlot makeSlot (double length, std::initializer_list<SlotNote> notes)
{
    Sequencer::PlaybackSlot slot;
    slot.playing = true;
    slot.looping = true;
    slot.length = length;
    slot.rendered.range = { 0.0, length };

    for (const auto& n : notes)
    {
        Sequencer::NoteEvent event;
        event.noteNum = n.note;
        event.channel = 1;
        slot.rendered.events.push_back ({ { n.start, n.length }, event, true });
    }

    return slot;
}

/** The audio side of the sequencer as the processor drives it: its own transport, the slots
    handed over through the ring, and a controller rendering block by block. */
template <typename Controller>
struct PlaybackRig
{
    PlaybackRig (double sampleRate, int maxBlockSize, float bpm = 120.0f)
    {
        transport.tempo.setBpm (bpm);
        position.prepare (sampleRate, maxBlockSize);
        controller.prepare (sampleRate, maxBlockSize);
    }

    /** Message thread: hands the state's slots to the audio side. */
    void publish (std::initializer_list<Sequencer::PlaybackSlot> newSlots)
    {
        slots.slots.assign (newSlots.begin(), newSlots.end());
        ring.publish (slots);
    }

    Sequencer::LiveSlots& live() { return *slots.live; }

    /** One block of n samples; `requests` are note-ons (note, sample) that no pad answers to. */
    void renderBlock (int n, std::initializer_list<std::pair<int, int>> requests = {})
    {
        transport.process (nullptr, position, n);
        auto& snapshot = ring.acquireLatest();
        Sequencer::RenderContext ctx { { position.jumped, position, 0, n }, controller, snapshot };

        side.clear();
        if (Midi::getRoom (side) == 0)
            Midi::reserve (side); // as the audio thread's buffers are

        for (const auto& r : requests)
            side.addEvent (juce::MidiMessage::noteOn (1, r.first, (juce::uint8) 100), r.second);

        Sequencer::renderSequencerBlock (ctx, side);

        for (const auto event : controller.out)
            played.push_back ({ event.data[0], event.data[1], event.data[2], samples + event.samplePosition });

        positions.insert (positions.end(), position.positions.begin(), position.positions.end());
        samples += n;
    }

    /** Renders blocks of `blockSize` until the run holds `total` samples; a request at an
        absolute sample goes into the block that holds it. */
    void renderUntil (int64_t total, int blockSize, int requestNote = -1, int64_t requestSample = -1)
    {
        while (samples < total)
        {
            const auto n = (int) std::min<int64_t> (blockSize, total - samples);

            if (requestSample >= samples && requestSample < samples + n)
                renderBlock (n, { { requestNote, (int) (requestSample - samples) } });
            else
                renderBlock (n);
        }
    }

    /** The first sample of the run whose transport position is at or past `quarterNotes`. */
    int64_t firstSampleAt (double quarterNotes) const
    {
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] >= quarterNotes)
                return (int64_t) i;

        return -1;
    }

    std::vector<PlayedEvent> eventsOf (int note) const
    {
        std::vector<PlayedEvent> result;

        for (const auto& e : played)
            if (e.note == note && (e.status & 0xe0) == 0x80)
                result.push_back (e);

        return result;
    }

    static bool isNoteOn (const PlayedEvent& e) { return (e.status & 0xf0) == 0x90 && e.velocity > 0; }

    Sequencer::TransportControl transport;
    Sequencer::PlayPosition position;
    Sequencer::PlaybackSlots slots;
    Audio::Plugins::Taktiva::SlotRing ring;
    Controller controller;
    juce::MidiBuffer side;

    std::vector<PlayedEvent> played;
    std::vector<double> positions;
    int64_t samples = 0;
};
} // namespace Kelvra::Testing
