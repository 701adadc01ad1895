#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Reflector.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace Kelvra::Audio::MidiDevices
{
/** The MIDI input devices the program has seen, stored in the settings file as "midiDevices".
    A poll enables on the device manager every present device whose entry is active and disables
    every active entry whose device is gone; devices it meets for the first time are added,
    inactive. It runs once when the list is built and again every few seconds, so a device
    plugged in later is seen. Message thread only. */
class Manager
{
public:
    struct Entry
    {
        juce::String id;
        juce::String name;
        bool active = false;

        void reflect (Reflector& r);
    };

    /** Polls at once, so the list starts with every MIDI input present, each inactive. */
    explicit Manager (juce::AudioDeviceManager& deviceManager);
    ~Manager();

    /** Saving writes one "Device" child per entry; loading replaces the list with one entry per
        child, read in order (a value missing in a child keeps the entry's). */
    void reflect (Reflector& r);

    /** Compares the list with the devices present (see the class comment). */
    void poll();

    /** Seconds between two polls. */
    static constexpr int pollPeriodMs = 3000;

    juce::AudioDeviceManager& deviceManager;
    std::vector<Entry> devices;
    Events::TimerCallback timer;
};
} // namespace Kelvra::Audio::MidiDevices
