/*
 * Keeps the pattern list and the playback slots in step and decides when a pattern selection may
 * reach the audio thread. An edit asks for an update, and the timer tick that follows runs
 * syncSlotsToPatterns, which resizes the slots, points slot i at pattern i, renders them and
 * broadcasts. Only then does it report the new slot count to the list, which releases the
 * selections held back for it. Patterns are tracked by identity, because slot numbers shift when
 * the list changes. MIDI export reads a pattern directly and bypasses the slots.
 */
#include "processor/SequencerState.h"

#include "foundation/Singleton.h"

#include <algorithm>

namespace Kelvra::Audio::Plugins::Taktiva
{
namespace
{
    /** A slot as the list grows: nothing rendered, an empty clip, playing and looping. */
    Sequencer::PlaybackSlot makeNewSlot()
    {
        Sequencer::PlaybackSlot slot;
        slot.playing = true;
        slot.looping = true;
        slot.length = 4.0;
        return slot;
    }

    constexpr int lanesOfANewPattern = 3;
} // namespace

//==============================================================================
Patterns::Patterns (Sequencer::LiveSlots& liveSlots)
    : live (&liveSlots),
      currentListener (liveSlots.currentSlot, [this] { broadcaster.broadcast(); }, false),
      selectionTimer (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { sendWaitingSelections(); } }, false)
{
}

juce::String Patterns::getFreeName() const
{
    // The first gap wins: with patterns A and C the answer is "B". Empty entries of the list are
    // skipped.
    for (auto letter = 'A'; letter <= 'Z'; ++letter)
    {
        const auto name = juce::String::charToString (static_cast<juce::juce_wchar> (letter));
        const auto taken = std::any_of (patterns.begin(), patterns.end(), [&] (const auto& p) { return p != nullptr && p->name == name; });

        if (! taken)
            return name;
    }

    // With 26 letters and up to 27 patterns, the last one can share the name "Z", so a name does
    // not identify a pattern.
    return "Z";
}

void Patterns::insertPattern (int index)
{
    if (getNumPatterns() >= maxPatterns)
        return;

    index = std::clamp (index, 0, getNumPatterns());
    // The name is chosen while the list still holds only finished patterns, before the new entry
    // joins it.
    const auto name = getFreeName();
    auto& pattern = Sequencer::Modifiers::LoopFitter::createInto (patterns.insertEmpty ((std::size_t) index));
    // Waiting requests are shifted before the broadcast, so listeners that ask for the current
    // slot get a place in the new list.
    patternsMoved (index, 1);

    pattern.name = name;

    for (int lane = 0; lane < lanesOfANewPattern; ++lane)
        pattern.container.insertLane (lane);

    broadcaster.broadcast();
}

void Patterns::patternsMoved (int index, int count)
{
    // Inserting one pattern at 1 turns a request for 1 into 2 and leaves 0 alone. Removing two at
    // 1 turns 4 into 2, while a request for a removed pattern, 1 or 2, ends at 1, the place where
    // the gap closed.
    for (auto& slot : waitingSelections)
        if (count > 0 ? slot >= index : slot > index)
            slot = std::max (index, slot + count);
}

void Patterns::selectSlot (int slot)
{
    // Even a request that could go out at once joins the end of the queue, so it cannot overtake
    // older ones.
    waitingSelections.push_back (slot);
    sendWaitingSelections();
}

void Patterns::makeCurrentNow (int slot)
{
    if (slot < 0 || slot >= getNumPatterns() || patterns[(size_t) slot] == nullptr)
        return;

    // Requests of all three stages are dropped first: not yet sent, sent but unread, and already
    // chosen as next. One left over could later replace the slot set here.
    waitingSelections.clear();
    live->messages.clear();
    live->nextSlot.exchange (-1);
    // getCurrentSlot trusts the identity before the slot number, so both have to change together.
    live->currentIdentity.exchange (patterns[(size_t) slot]->identity.value);

    // A new slot number is announced by currentListener on the next tick.
    if (live->currentSlot.exchange (slot) == slot)
        broadcaster.broadcast();
}

int Patterns::getCurrentSlot() const
{
    if (! waitingSelections.empty())
        return waitingSelections.back();

    // The audio thread keeps the pattern that plays when the list changes around it, so its place
    // in this list is where it plays once the list has been handed over.
    if (const auto playing = live->currentIdentity.get(); playing != 0)
        for (int i = 0; i < getNumPatterns(); ++i)
            if (patterns[(size_t) i] != nullptr && patterns[(size_t) i]->identity.value == playing)
                return i;

    return live->currentSlot.get();
}

void Patterns::slotsHandedOver (int count)
{
    handedOverSlots = count;
    sendWaitingSelections();
}

void Patterns::sendWaitingSelections()
{
    // The audio thread counts its own slots: a request for a slot of the new list waits until
    // that list's slots have reached it.
    if (waitingSelections.empty() || (handedOverSlots >= 0 && handedOverSlots != getNumPatterns()))
        return;

    // Sending stops at the first request the queue refuses. If it takes two of three, those two
    // are erased and the third stays at the front for the next attempt.
    auto sent = waitingSelections.begin();

    while (sent != waitingSelections.end() && live->queueSlot (*sent))
        ++sent;

    waitingSelections.erase (waitingSelections.begin(), sent);
}

//==============================================================================
CurrentLoopListener::CurrentLoopListener (SequencerState& stateToUse)
    : state (stateToUse),
      timer (CallbackFunc { [this] { state.syncSlotsToPatterns(); } })
{
}

PatternListener::PatternListener (SequencerState& stateToUse)
    : state (stateToUse),
      current (std::make_unique<CurrentLoopListener> (stateToUse))
{
}

//==============================================================================
SequencerState::SequencerState (Midi::NoteMapper::State& noteMapping)
    : mapping (noteMapping),
      patterns (*slots.live),
      patternListener (*this)
{
    // One slot is made to match the one pattern, and reporting a count of 1 below lets selections
    // go out without waiting for the first render.
    slots.slots.push_back (makeNewSlot());
    patterns.insertPattern (0);
    patterns.exportMidi = [this] (int index, const juce::String& name) { return exportMidiFile (index, name); };
    patterns.slotsHandedOver ((int) slots.slots.size());
}

void SequencerState::syncSlotsToPatterns()
{
    const auto count = (std::size_t) patterns.getNumPatterns();
    auto& list = slots.slots;

    // Until a block has played nobody has noted the pattern that plays: note it from the list
    // handed over last, so that the audio thread finds it again in this one.
    if (const auto current = slots.live->currentSlot.get(); current >= 0 && current < (int) list.size())
    {
        auto unknown = std::uint32_t { 0 };
        // The exchange succeeds only while the identity is still 0, so one that the audio thread
        // stores at the same moment is kept. This has to come before the list is trimmed and its
        // identities are rewritten.
        slots.live->currentIdentity.value.compare_exchange_strong (unknown, list[(size_t) current].identity);
    }

    if (list.size() > count)
        list.erase (list.begin() + (std::ptrdiff_t) count, list.end());

    while (list.size() < count)
        list.push_back (makeNewSlot());

    // After an insertion or removal, slot i may still refer to another pattern, so every slot is
    // pointed anew. Each entry of the pattern list must be non-null here.
    for (std::size_t i = 0; i < count; ++i)
    {
        list[i].clip.mod.reset (new Sequencer::Modifiers::ModRef (patterns.patterns[i].get()));
        list[i].identity = patterns.patterns[i]->identity.value;
    }

    // Both values are read once, so all slots share one swing and the remembered pair is exactly
    // what they were rendered with.
    const auto amount = transport.getSwingAmount();
    const auto period = transport.getSwingPeriod();
    renderedSwingAmount = amount;
    renderedSwingPeriod = period;

    for (auto& slot : list)
        Sequencer::renderWithSwing (slot, amount, period);

    // Listeners hand the slots over during this broadcast. Reporting the count first would send
    // selections that the audio thread would apply to its old slots.
    broadcaster.broadcast();
    patterns.slotsHandedOver ((int) list.size());
}

SequencerState::~SequencerState()
{
    MidiExport::removeFilesOlderThan (lastExport.getParentDirectory(), lastExport);
}

ExportedMidiFile SequencerState::exportMidiFile (int index, const juce::String& name)
{
    if (index < 0 || index >= patterns.getNumPatterns() || patterns.patterns[(std::size_t) index] == nullptr)
        return { {}, juce::Result::fail ("There is no pattern " + juce::String (index + 1) + " to export") };

    // A missing channel function counts as 0, which keeps each message's own channel.
    const auto settings = MidiExport::Settings::of (transport, outputChannel != nullptr ? outputChannel() : 0);
    const auto midi = MidiExport::render (patterns.patterns[(std::size_t) index]->container, name, settings, mapping);
    const auto folder = MidiExport::getExportFolder();
    auto exported = MidiExport::write (midi, folder, name);

    if (exported.wasOk())
    {
        // lastExport still names the previous export here, so on a third export the second file
        // survives and the first can go. A failed write deletes nothing and leaves lastExport as
        // it was.
        MidiExport::removeFilesOlderThan (folder, lastExport);
        lastExport = exported.file;
    }

    return exported;
}

void SequencerState::requestUpdate()
{
    patternListener.current->timer.request();
}

void SequencerState::requestUpdateForSwing()
{
    // Exact comparison works because the remembered values are unaltered copies from the same
    // getters.
    if (transport.getSwingAmount() != renderedSwingAmount || transport.getSwingPeriod() != renderedSwingPeriod)
        requestUpdate();
}
} // namespace Kelvra::Audio::Plugins::Taktiva
