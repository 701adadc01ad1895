#pragma once

#include "foundation/Atomic.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Kelvra
{
class Reflector;
}

namespace Kelvra::Audio::Plugins::Taktiva
{
namespace Trigger
{
    /** When pad hits from the drum pads and the computer keyboard reach the MIDI stream. */
    enum Types : int32_t
    {
        stop = 0, // only while the transport is stopped
        on = 1,   // always
        off = 2   // never
    };

    /** The pad-trigger mode. */
    struct State
    {
        /** Written on the message thread, read once per block on the audio thread. A value
            outside 0 to 2 read from the file becomes `on`; one stored otherwise plays as `stop`. */
        Atomic<int32_t> type { on };

        /** Any thread: the mode the stored value plays as. */
        Types getMode() const noexcept;

        /** Message thread: the child "Trigger" holding the integer "type". */
        void reflect (Reflector& r);
    };
} // namespace Trigger

/** The settings every instance of the product in a process shares, kept from one run to the next
    in "Global.json" in the data folder. One per process: Kelvra::Singleton::get<GlobalSettings>(),
    which reads the file when it creates the settings and writes it when the singletons are
    destroyed at shutdown. */
class GlobalSettings
{
public:
    /** Reads "Global.json" when it exists; a missing, unreadable or empty file leaves the
        defaults. Registers the save at shutdown. */
    GlobalSettings();

    /** Message thread: writes "Global.json" (folders created when missing); false when it could
        not be written. */
    bool save();

    /** The data folder's "Global.json". */
    static juce::File getFile();

    Trigger::State trigger;
    /** Message thread: the folder the user last took a sound file from, where the sample chooser
        opens ("SampleFolder", stored once there is one); empty until then. */
    juce::String sampleFolder;

    JUCE_DECLARE_NON_COPYABLE (GlobalSettings)
};
} // namespace Kelvra::Audio::Plugins::Taktiva
