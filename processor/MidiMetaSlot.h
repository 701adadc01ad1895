#pragma once

#include "sequencer/PatternController.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
/** The product's live slots: a note-on of note 60 + s (any channel, velocity above 0) selects slot
    s, at once while the transport is stopped, at the next multiple of the quantize length while
    it plays (the last request before the boundary wins). Audio thread. */
class MidiMetaSlot : public Sequencer::PatternController
{
public:
    bool accepts (const juce::MidiMessage& message) override;
    void apply (const juce::MidiMessage& message, const Sequencer::RenderRange& range, Sequencer::SlotSnapshot& playback) override;
};
} // namespace Kelvra::Audio::Plugins::Taktiva
