/*
 * Extends the preset menu with a channel list and four section switches that write straight to
 * shared atomics. createPopup() reads the ticks while it builds the menu, and the two helpers
 * attach the actions that store a new value when an entry is chosen.
 */
#include "gui/editor/MainPresetButton.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
void addChannelItem (juce::PopupMenu& menu, Atomic<int>& value, int number, const juce::String& text)
{
    juce::PopupMenu::Item item (text);
    item.setTicked (value.get() == number);
    // The action keeps a reference, so the atomic must outlive the menu; the number is copied.
    item.setAction ([&value, number] { value.exchange (number); });
    menu.addItem (std::move (item));
}

void addTickItem (juce::PopupMenu& menu, const juce::String& text, Atomic<bool>& flag)
{
    juce::PopupMenu::Item item (text);
    item.setTicked (flag.get());
    item.setAction ([&flag] {
        // Flip what the flag holds now, whatever it held when the menu opened.
        auto current = flag.value.load();

        // A failed exchange reloads `current`, so each retry flips the newest value and a change
        // made elsewhere in between is not lost.
        while (! flag.value.compare_exchange_weak (current, ! current))
        {
        }
    });
    menu.addItem (std::move (item));
}

MainPresetButton::MainPresetButton (Audio::Plugins::Taktiva::State& stateToUse)
    : PresetButton (stateToUse),
      state (stateToUse)
{
}

MainPresetButton::~MainPresetButton() = default;

juce::PopupMenu MainPresetButton::createPopup()
{
    auto menu = PresetControls::createPresetPopup (state, this);
    menu.addSeparator();

    juce::PopupMenu channels;
    addChannelItem (channels, state.params.channel, 0, "Any");

    for (int channel = 1; channel <= 16; ++channel)
        addChannelItem (channels, state.params.channel, channel, juce::String (channel));

    menu.addSubMenu ("MIDI Channel", channels);

    // Both pointers are dereferenced without a check, so they must be set before the menu is
    // opened.
    auto& live = *state.sequencer.slots.live;
    auto& sections = *state.kit.content.liveEnable;
    juce::PopupMenu enable;
    addTickItem (enable, "Sequencer", live.enable);
    addTickItem (enable, "Sampler", sections.sampler);
    addTickItem (enable, "AUX", sections.aux);
    addTickItem (enable, "Master", sections.master);
    menu.addSubMenu ("Enable", enable);

    return menu;
}
} // namespace Kelvra::GUI::Plugins::Taktiva
