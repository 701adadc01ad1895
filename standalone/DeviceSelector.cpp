/*
 * Assembles the settings page around one device manager and keeps it in step with it. User choices
 * go to the manager, and its change messages come back through changeListenerCallback() to
 * updateAllControls(), which refreshes the boxes and replaces the device panel when the device
 * type is a different one. Layout goes both ways: resized() gives the panel its width, the panel
 * works out its own height, and the page then sets its height from the sum.
 */
#include "standalone/DeviceSelector.h"

namespace Kelvra::GUI::Standalone
{
AudioDeviceSelectorComponent::AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager,
                                                            int minInputs, int maxInputs,
                                                            int minOutputs, int maxOutputs,
                                                            bool showMidiInputOptions, bool showMidiOutputSelector,
                                                            bool stereoPairs, bool hideAdvanced)
    : deviceManager (manager),
      minOutputChannels (minOutputs),
      maxOutputChannels (maxOutputs),
      minInputChannels (minInputs),
      maxInputChannels (maxInputs),
      showChannelsAsStereoPairs (stereoPairs),
      hideAdvancedOptionsWithButton (hideAdvanced)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    // With a single type there is nothing to choose, so no box is made and updateAllControls()
    // falls back to index 0. Otherwise the item ids are the type's index plus 1.
    if (types.size() > 1)
    {
        deviceTypeDropDown = std::make_unique<juce::ComboBox>();

        for (int i = 0; i < types.size(); ++i)
            if (const auto name = types.getUnchecked (i)->getTypeName(); name.isNotEmpty())
                deviceTypeDropDown->addItem (name, i + 1);

        addAndMakeVisible (*deviceTypeDropDown);
        deviceTypeDropDown->onChange = [this] { updateDeviceType(); };

        deviceTypeDropDownLabel = std::make_unique<juce::Label> (juce::String(), "Audio device type:");
        deviceTypeDropDownLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeDropDownLabel->attachToComponent (deviceTypeDropDown.get(), true);
    }

    if (showMidiInputOptions)
    {
        midiInputsList = std::make_unique<Settings::MidiSelector> (deviceManager, "(" + juce::String ("No MIDI inputs available") + ")");
        addAndMakeVisible (*midiInputsList);

        midiInputsLabel = std::make_unique<juce::Label> (juce::String(), "Active MIDI inputs:");
        midiInputsLabel->setJustificationType (juce::Justification::topRight);
        midiInputsLabel->attachToComponent (midiInputsList.get(), true);
    }

    if (showMidiOutputSelector)
    {
        midiOutputSelector = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*midiOutputSelector);
        midiOutputSelector->onChange = [this] { updateMidiOutput(); };

        midiOutputLabel = std::make_unique<juce::Label> ("lm", "MIDI Output:");
        midiOutputLabel->attachToComponent (midiOutputSelector.get(), true);
    }

    deviceManager.addChangeListener (this);
    updateAllControls();
}

AudioDeviceSelectorComponent::~AudioDeviceSelectorComponent()
{
    deviceManager.removeChangeListener (this);

    midiOutputLabel.reset();
    midiInputsLabel.reset();
    midiOutputSelector.reset();
    midiInputsList.reset();
    audioDeviceSettingsComp.reset();
    deviceTypeDropDownLabel.reset();
    deviceTypeDropDown.reset();
}

void AudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void AudioDeviceSelectorComponent::updateDeviceType()
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    const auto index = deviceTypeDropDown->getSelectedId() - 1;

    // With nothing selected the id is 0 and the index -1, which this rejects.
    if (! juce::isPositiveAndBelow (index, types.size()))
        return;

    // The old panel belongs to the type being left. Removing it before the switch also makes
    // updateAllControls() build a new one, since it finds none.
    audioDeviceSettingsComp.reset();
    deviceManager.setCurrentAudioDeviceType (types.getUnchecked (index)->getTypeName(), true);
    updateAllControls();
}

void AudioDeviceSelectorComponent::updateMidiOutput()
{
    const auto selected = midiOutputSelector->getSelectedId();
    juce::String identifier;

    // The ids were given out from currentMidiOutputs, so the lookup uses that same array: id 3 is
    // entry 2, even if the ports have changed since. The "none" entry has id -1 and leaves the
    // identifier empty, which clears the default output.
    if (selected != -1 && juce::isPositiveAndBelow (selected - 1, currentMidiOutputs.size()))
        identifier = currentMidiOutputs.getReference (selected - 1).identifier;

    deviceManager.setDefaultMidiOutputDevice (identifier);
}

void AudioDeviceSelectorComponent::updateAllControls()
{
    // Has to come before the panel is built: setText() selects the entry with this name, and the
    // index of the type is read from that selection below.
    if (deviceTypeDropDown != nullptr)
        deviceTypeDropDown->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    // A change within the same type keeps the panel, which listens to the manager itself and
    // refreshes its own controls.
    if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
    {
        audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
        audioDeviceSettingsComp.reset();

        const auto& types = deviceManager.getAvailableDeviceTypes();
        const auto index = deviceTypeDropDown != nullptr ? deviceTypeDropDown->getSelectedId() - 1 : 0;

        if (juce::isPositiveAndBelow (index, types.size()))
        {
            AudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;

            audioDeviceSettingsComp = std::make_unique<Settings::Panel> (*types.getUnchecked (index), details, hideAdvancedOptionsWithButton);
            // The order matters: the panel finds its item height through its parent and lays its
            // controls out by its width, so it needs both before updateAllControls() is called on
            // it.
            addAndMakeVisible (*audioDeviceSettingsComp);
            audioDeviceSettingsComp->setBounds (0, 0, getWidth(), audioDeviceSettingsComp->getHeight());
            audioDeviceSettingsComp->updateAllControls();
        }
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->updateDevices();
        midiInputsList->updateContent();
        midiInputsList->repaint();
    }

    if (midiOutputSelector != nullptr)
    {
        currentMidiOutputs = juce::MidiOutput::getAvailableDevices();
        midiOutputSelector->clear();
        midiOutputSelector->addItem ("<< " + juce::String ("none") + " >>", -1);
        midiOutputSelector->addSeparator();

        const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();

        for (int i = 0; i < currentMidiOutputs.size(); ++i)
        {
            const auto& output = currentMidiOutputs.getReference (i);

            if (output.name.isNotEmpty())
                midiOutputSelector->addItem (output.name, i + 1);

            // An empty default would match a device whose identifier is empty, hence the first
            // test. If the default port is not present, no entry is selected.
            if (defaultOutput.isNotEmpty() && output.identifier == defaultOutput)
                midiOutputSelector->setSelectedId (i + 1);
        }
    }

    resized();
}

void AudioDeviceSelectorComponent::resized()
{
    const auto h = itemHeight;
    const auto s = h / 4;
    juce::Rectangle<int> r (juce::roundToInt (getWidth() * 0.35f), 15, juce::roundToInt (getWidth() * 0.6f), 3000);

    if (deviceTypeDropDown != nullptr)
    {
        deviceTypeDropDown->setBounds (r.removeFromTop (h));
        r.removeFromTop (3 * s);
    }

    if (audioDeviceSettingsComp != nullptr)
    {
        // The panel gets the full width from x = 0 because it makes the same 35 and 60 percent
        // split itself, which lines its controls up with these.
        audioDeviceSettingsComp->setBounds (0, r.getY(), juce::jmax (getWidth(), 0), audioDeviceSettingsComp->getHeight());
        // setBounds() lays the panel out only if its size changed. The explicit call covers the
        // other case and may alter the height, so the height is read afterwards.
        audioDeviceSettingsComp->resized();
        r.removeFromTop (audioDeviceSettingsComp->getHeight());
        r.removeFromTop (s);
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->setRowHeight (juce::jmax (1, juce::jmin (22, h)));
        // At most 8 * 24 = 192 pixels, or less if the page is short: with a height of 500 and r at
        // 300, 500 - (300 + 6 + 24) = 170. The page's height is itself set at the end, so changed
        // spacing below also affects the list.
        const auto preferred = juce::jmin (8 * h, getHeight() - (r.getY() + s + h));
        midiInputsList->setBounds (r.removeFromTop (midiInputsList->getBestHeight (preferred)));
        r.removeFromTop (s);
    }

    if (midiOutputSelector != nullptr)
        midiOutputSelector->setBounds (r.removeFromTop (h));

    r.removeFromTop (h);
    // Leaves one empty row at the bottom. A changed height calls resized() again, until a pass
    // ends with the height it began with.
    setSize (getWidth(), r.getY());
}
} // namespace Kelvra::GUI::Standalone
