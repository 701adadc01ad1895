/*
 * Keeps a remembered list of MIDI inputs in step with the devices present. A timer drives poll,
 * which adds newcomers and switches inputs on the shared device manager. Loading through reflect
 * changes only the list, so a restored choice takes effect at the next poll.
 */
#include "standalone/MidiDevices.h"

namespace Kelvra::Audio::MidiDevices
{
void Manager::Entry::reflect (Reflector& r)
{
    r.value ("id", id);
    r.value ("name", name);
    r.value ("active", active);
}

// The timer is the last member, so the list exists before its callback can run.
Manager::Manager (juce::AudioDeviceManager& manager)
    : deviceManager (manager),
      timer (CallbackFunc { [this] { poll(); } }, true)
{
    timer.startTimer (pollPeriodMs);
}

Manager::~Manager()
{
    timer.stopTimer();
}

void Manager::reflect (Reflector& r)
{
    if (r.isLoading())
    {
        // A negative count is read as no entries, which empties the list.
        const auto count = juce::jmax (0, r.getNumChildren());
        devices.resize ((size_t) count);

        for (int i = 0; i < count; ++i)
            if (auto* child = r.getChildAt (i))
                devices[(size_t) i].reflect (*child);

        return;
    }

    for (auto& entry : devices)
        if (auto* child = r.getArrayChild ("Device"))
            entry.reflect (*child);
}

void Manager::poll()
{
    const auto available = juce::MidiInput::getAvailableDevices();

    for (const auto& device : available)
    {
        const auto found = std::find_if (devices.begin(), devices.end(), [&] (const Entry& e) { return e.id == device.identifier; });

        if (found == devices.end())
            devices.push_back ({ device.identifier, device.name, false });
        else if (found->active && ! deviceManager.isMidiInputDeviceEnabled (device.identifier))
            deviceManager.setMidiInputDeviceEnabled (device.identifier, true);
    }

    for (const auto& entry : devices)
    {
        // Inactive entries are skipped here and above, so an input that other code enabled for
        // such an entry stays enabled.
        if (! entry.active)
            continue;

        const auto present = std::any_of (available.begin(), available.end(), [&] (const juce::MidiDeviceInfo& d) { return d.name == entry.name && d.identifier == entry.id; });

        if (! present && deviceManager.isMidiInputDeviceEnabled (entry.id))
            deviceManager.setMidiInputDeviceEnabled (entry.id, false);
    }
}
} // namespace Kelvra::Audio::MidiDevices
