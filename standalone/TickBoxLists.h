#pragma once

#include "foundation/Broadcaster.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI::Standalone
{
/** What the device settings show and may choose: the device manager, the limits of input and
    output channels, and whether channels come in stereo pairs. */
struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = true;
};

namespace Settings
{
    /** The row text of two channels shown as one pair: "Speakers 1" and "Speakers 2" give
        "Speakers 1 + 2", "Left" and "Right" give "Left + Right" (names split only at a space). */
    juce::String getPairName (const juce::String& first, const juce::String& second);

    /** The current device's output (or input) channels as stereo pairs, each with a tick box that
        switches the pair on or off in the device set-up, within the channel limits. Message
        thread. */
    class ChannelSelector : public juce::ListBox,
                            private juce::ListBoxModel
    {
    public:
        enum Side
        {
            inputs = 0,
            outputs = 1
        };

        ChannelSelector (const AudioDeviceSetupDetails& details, Side side, const juce::String& noItemsText);
        ~ChannelSelector() override;

        /** Re-reads the rows from the current device. */
        void refresh();

        /** Flips the pair in `row` (see the class comment); nothing for a row out of range. */
        void flipRow (int row);

        const juce::StringArray& getRows() const noexcept { return rows; }
        /** Whether a channel of the pair in `row` is on in the current set-up. */
        bool isRowOn (int row) const;

        void paint (juce::Graphics& g) override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

    private:
        AudioDeviceSetupDetails setup;
        Side side;
        juce::String noItemsMessage;
        juce::StringArray rows;
    };

    /** The MIDI input devices, each with a tick box that enables or disables it in the device
        manager. Message thread. */
    class MidiSelector : public juce::ListBox,
                         private juce::ListBoxModel
    {
    public:
        MidiSelector (juce::AudioDeviceManager& manager, const juce::String& noItemsText);
        ~MidiSelector() override;

        /** Re-reads the MIDI input devices. */
        void updateDevices();

        /** Enables the device of `row` when it is disabled, else disables it. */
        void flipRow (int row);

        /** The height that shows every row up to `preferredHeight`, never below two rows. */
        int getBestHeight (int preferredHeight);

        const juce::Array<juce::MidiDeviceInfo>& getDevices() const noexcept { return devices; }

        void paint (juce::Graphics& g) override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

    private:
        juce::AudioDeviceManager& deviceManager;
        juce::String noItemsMessage;
        juce::Array<juce::MidiDeviceInfo> devices;
    };

    /** A small bar of the audio input's level, read every 50 ms while it shows. Message thread. */
    class LevelMeter : public juce::Component
    {
    public:
        explicit LevelMeter (juce::AudioDeviceManager& manager);
        ~LevelMeter() override;

        void paint (juce::Graphics& g) override;

        /** Reads the level (see the class comment); repaints for changes above 0.005. */
        void tick();

        float getShownLevel() const noexcept { return level; }

    private:
        juce::AudioDeviceManager& deviceManager;
        juce::AudioDeviceManager::LevelMeter::Ptr inputLevelGetter;
        float level = 0.0f;
        Events::TimerCallback timer;
    };

    /** Paints a list's empty message in grey in its upper half. */
    void paintEmptyMessage (juce::ListBox& list, juce::Graphics& g, const juce::String& message);
} // namespace Settings
} // namespace Kelvra::GUI::Standalone
