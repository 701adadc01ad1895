#include "processor/HitQueue.h"

#include <cmath>

namespace Kelvra::Audio::Plugins::Taktiva
{
void HitQueue::addNoteOn (int note, float velocity) noexcept
{
    // nearbyint rounds halves to even in the default rounding mode; NaN counts as 0.
    const auto scaled = std::nearbyint ((double) velocity * 127.0);
    const auto byte = scaled >= 127.0 ? 127 : (scaled > 0.0 ? (int) scaled : 0);

    add (juce::MidiMessage ((juce::uint8) 0x90, (juce::uint8) (note & 0x7f), (juce::uint8) byte));
}

void HitQueue::addNoteOff (int note) noexcept
{
    add (juce::MidiMessage ((juce::uint8) 0x80, (juce::uint8) (note & 0x7f), (juce::uint8) 0));
}
} // namespace Kelvra::Audio::Plugins::Taktiva
