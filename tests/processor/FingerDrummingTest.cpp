/*
 * Checks playing pads from computer keys, from the key going down to the MIDI bytes that come out.
 * A test changes which keys are held and refreshes the key table, after which the drumming object
 * has queued a hit and moved the pad selection. Draining the queue then gives the raw bytes to
 * compare. No audio block runs here, so the fixture sets the pads' notes itself.
 */
#include "support/HeldKeys.h"
#include "support/TestSupport.h"

#include "foundation/MidiBuffers.h"

#include "processor/FingerDrumming.h"
#include "processor/HitQueue.h"
#include "sampler/Pads.h"
#include "sequencer/UIState.h"

#include <vector>

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;

namespace
{
class FingerDrummingKeys : public Testing::Test
{
protected:
    FingerDrummingKeys()
    {
        // The notes the first audio block gives the pads under the default mapping.
        const int mappedNotes[] = { 36, 38, 37, 39, 42, 46, 49, 51, 57, 55, 43, 41, 54, 40, 53, 56 };

        // Pad 1 gets 38 rather than 37, so a hit that used 36 plus the pad's index would be
        // noticed.
        for (size_t i = 0; i < pads.pads.size(); ++i)
            *pads.pads[i].params->note = mappedNotes[i];
    }

    /** Holds or releases a key as the editor's key handler would report it. */
    void press (char key)
    {
        held.hold (key);
        keys.refreshAll();
    }

    void release (char key)
    {
        held.release (key);
        keys.refreshAll();
    }

    std::vector<std::vector<int>> drain()
    {
        juce::MidiBuffer buffer;
        Midi::reserve (buffer); // as the audio thread's buffers are
        hitQueue.drainInto (buffer);
        std::vector<std::vector<int>> messages;

        for (const auto meta : buffer)
            messages.push_back ({ meta.data[0], meta.data[1], meta.data[2] });

        return messages;
    }

    // The order of declaration matters: later members are built from earlier ones, and drumming,
    // which takes four of them, is built last and destroyed first.
    Testing::HeldKeys held;
    GUI::Keyboard::KeyTable keys;
    GUI::Keyboard::Map interfaceKeys { keys };
    Sequencer::UIState::State uiState { interfaceKeys };
    Audio::DrumSampler::Pads pads { Audio::DrumSampler::Pads::kitSize };
    HitQueue hitQueue;
    FingerDrumming drumming { hitQueue, uiState, pads, keys };
};

TEST_F (FingerDrummingKeys, AKeyPlaysItsPadsMappedNoteAtTheBrushVelocityAndSelectsThePad)
{
    press ('s');
    EXPECT_EQ (pads.selected.getInt(), 1);
    press ('s');
    // (100 - 15) / 112 is 0.759, and 0.759 * 127 is 96.4, which gives 96.
    EXPECT_EQ (drain(), (std::vector<std::vector<int>> { { 0x90, 38, 96 } })) << "100 of 15..127 is 96 of 127; no repeat while held";

    release ('s');
    EXPECT_EQ (drain(), (std::vector<std::vector<int>> { { 0x80, 38, 0 } }));
    EXPECT_EQ (pads.selected.getInt(), 1);
}

TEST_F (FingerDrummingKeys, TwoRowsOfEightKeysPlayTheSixteenPadsInOrder)
{
    uiState.velocityParam.setInt (127);

    for (int pad = 0; pad < 16; ++pad)
    {
        const auto key = FingerDrumming::padKeys[pad];
        press (key);
        release (key);

        const auto note = pads.pads[(size_t) pad].params->note->get();
        EXPECT_EQ (drain(), (std::vector<std::vector<int>> { { 0x90, note, 127 }, { 0x80, note, 0 } })) << key;
        EXPECT_EQ (pads.selected.getInt(), pad) << key;
    }
}

TEST_F (FingerDrummingKeys, AFullQueueDropsTheHitButThePadIsStillSelected)
{
    // Fills the queue with note-offs so that the hit of the key pressed below finds no room.
    while (hitQueue.getNumQueued() < HitQueue::capacity)
        hitQueue.addNoteOff (1);

    press ('i');
    EXPECT_EQ (hitQueue.getNumQueued(), HitQueue::capacity);
    EXPECT_EQ (pads.selected.getInt(), 15);
}
} // namespace
