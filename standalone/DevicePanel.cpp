/*
 * Builds the controls for one audio device type and applies what the user picks in them. Control
 * runs in a circle: a box's onChange calls updateConfig(), which edits a copy of the manager's
 * setup and hands it back; the manager's change message then reaches changeListenerCallback(), and
 * updateAllControls() refreshes the boxes from what is really open. The constructor creates no
 * controls, so the owner has to call updateAllControls() once, after adding the panel to the
 * selector and giving it a width.
 */
#include "standalone/DevicePanel.h"

#include "standalone/DeviceSelector.h"
#include "standalone/Dialogs.h"

namespace Kelvra::GUI::Standalone::Settings
{
namespace
{
    const juce::String noneItem = "<< " + juce::String ("none") + " >>";
}

Panel::Panel (juce::AudioIODeviceType& typeToUse, const AudioDeviceSetupDetails& details, bool)
    : type (typeToUse),
      setup (details)
{
    // A device type has to be scanned before it can be asked for device names or indices, as each
    // refresh does.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

Panel::~Panel()
{
    setup.manager->removeChangeListener (this);

    // Labels go before the controls they are attached to, since an attached label listens to its
    // control and unregisters from it when destroyed.
    inputChanLabel.reset();
    outputChanLabel.reset();
    inputChanList.reset();
    outputChanList.reset();
    sampleRateLabel.reset();
    bufferSizeLabel.reset();
    sampleRateDropDown.reset();
    bufferSizeDropDown.reset();
    inputLevelMeter.reset();
    testButton.reset();
    outputDeviceLabel.reset();
    inputDeviceLabel.reset();
    outputDeviceDropDown.reset();
    inputDeviceDropDown.reset();
}

void Panel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

// Searches the parent chain, so the height is 0 until the panel sits inside a selector; resized()
// then leaves the layout untouched.
int Panel::getItemHeight() const
{
    if (auto* selector = findParentComponentOfClass<AudioDeviceSelectorComponent>())
        return selector->getItemHeight();

    return 0;
}

// Cuts rows from the top of a tall working rectangle, so a control that does not exist takes no
// space. With an item height of 24 and a width of 500, the gap s is 6 and the controls start at x
// = 175 and span 300; the strip to their left holds the labels. The 3000 is only room to cut from.
void Panel::resized()
{
    const auto h = getItemHeight();

    if (h <= 0)
        return;

    const auto s = h / 4;
    const auto x0 = juce::roundToInt (getWidth() * 0.35f);
    const auto w = juce::roundToInt (getWidth() * 0.6f);
    juce::Rectangle<int> r (x0, 0, w, 3000);

    if (outputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);

        if (testButton != nullptr)
        {
            testButton->changeWidthToFitText (h);
            testButton->setBounds (row.removeFromRight (juce::jmin (testButton->getWidth(), row.getWidth())));
            row.removeFromRight (s);
        }

        outputDeviceDropDown->setBounds (row);
        r.removeFromTop (s);
    }

    if (inputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);
        // The test button's width was fitted above; using it here makes both device boxes end at
        // the same x.
        const auto meterWidth = testButton != nullptr ? testButton->getWidth() : row.getWidth() / 6;

        if (inputLevelMeter != nullptr)
            inputLevelMeter->setBounds (row.removeFromRight (juce::jmin (meterWidth, row.getWidth())));

        row.removeFromRight (s);
        inputDeviceDropDown->setBounds (row);
        r.removeFromTop (s);
    }

    auto placeList = [&] (ChannelSelector* list, juce::Label* label)
    {
        if (list == nullptr)
            return;

        // At an item height of 24 the rows are 22 high, which allows 100 / 22 = 4 of them. A list
        // with 1 row still gets room for 2, one with 3 gets 3, and one with 8 gets 4 and scrolls.
        const auto rowHeight = juce::jmax (1, juce::jmin (22, h));
        list->setRowHeight (rowHeight);
        const auto rows = juce::jlimit (2, juce::jmax (2, 100 / rowHeight), list->getNumRows());
        list->setBounds (r.removeFromTop (rowHeight * rows + 2 * list->getOutlineThickness()));

        // An attached label repositions itself whenever its list moves, so its bounds must be set
        // after the list's.
        if (label != nullptr)
            label->setBounds (0, list->getBounds().getCentreY() - h / 2, x0, h);

        r.removeFromTop (s);
    };

    placeList (outputChanList.get(), outputChanLabel.get());
    placeList (inputChanList.get(), inputChanLabel.get());

    r.removeFromTop (2 * s);

    for (auto* box : { sampleRateDropDown.get(), bufferSizeDropDown.get() })
    {
        if (box == nullptr)
            continue;

        box->setVisible (true);
        box->setBounds (r.removeFromTop (h));
        r.removeFromTop (s);
    }

    r.removeFromTop (s);
    // setSize() calls resized() again if the height changed. The second pass gives the same
    // height, because the layout depends on the width and item height alone.
    setSize (getWidth(), r.getY());
}

// Serves the first build and every later refresh, so the helpers create a control only when it is
// missing. The device boxes come first and stay without an open device; channels, sample rate and
// buffer size need one.
void Panel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        auto updateChannels = [&] (bool isInput)
        {
            auto& list = isInput ? inputChanList : outputChanList;
            auto& label = isInput ? inputChanLabel : outputChanLabel;
            const auto maxChannels = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;
            const auto minChannels = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
            const auto names = isInput ? device->getInputChannelNames() : device->getOutputChannelNames();

            // A list appears only if there is something to choose: with a minimum of 2, a device
            // with 2 channels gets none, while one with 8 does.
            if (maxChannels > 0 && minChannels < names.size())
            {
                if (list == nullptr)
                {
                    list = std::make_unique<ChannelSelector> (setup, isInput ? ChannelSelector::inputs : ChannelSelector::outputs,
                                                              isInput ? "(no audio input channels found)" : "(no audio output channels found)");
                    addAndMakeVisible (*list);
                    label = std::make_unique<juce::Label> (juce::String(), isInput ? "Active input channels:" : "Active output channels:");
                    label->setJustificationType (juce::Justification::centredRight);
                    label->attachToComponent (list.get(), true);
                }

                list->refresh();
            }
            else
            {
                label.reset();
                list.reset();
            }
        };

        updateChannels (false);
        updateChannels (true);
        updateSampleRateComboBox (device);
        updateBufferSizeComboBox (device);
    }
    else
    {
        inputChanLabel.reset();
        outputChanLabel.reset();
        inputChanList.reset();
        outputChanList.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        sampleRateDropDown.reset();
        bufferSizeDropDown.reset();

        if (outputDeviceDropDown != nullptr)
            outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);

        if (inputDeviceDropDown != nullptr)
            inputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    resized();

    auto bottom = 0;

    for (auto* child : getChildren())
        bottom = juce::jmax (bottom, child->getBottom());

    setSize (getWidth(), bottom + 4);
}

void Panel::updateOutputsComboBox()
{
    // A type without separate inputs and outputs uses one device for both directions, so its
    // single box is made here even if no outputs are wanted.
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputDeviceDropDown = std::make_unique<juce::ComboBox>();
            outputDeviceDropDown->onChange = [this] { updateConfig (true, false, false, false); };
            addAndMakeVisible (*outputDeviceDropDown);

            outputDeviceLabel = std::make_unique<juce::Label> (juce::String(), type.hasSeparateInputsAndOutputs() ? "Output:" : "Device:");
            outputDeviceLabel->attachToComponent (outputDeviceDropDown.get(), true);

            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<juce::TextButton> ("Test", "Plays a test tone");
                addAndMakeVisible (*testButton);
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }

        addNamesToDeviceBox (*outputDeviceDropDown, false);
    }

    showCorrectDeviceName (outputDeviceDropDown.get(), false);
}

void Panel::updateInputsComboBox()
{
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputDeviceDropDown = std::make_unique<juce::ComboBox>();
            inputDeviceDropDown->onChange = [this] { updateConfig (false, true, false, false); };
            addAndMakeVisible (*inputDeviceDropDown);

            inputDeviceLabel = std::make_unique<juce::Label> (juce::String(), "Input:");
            inputDeviceLabel->attachToComponent (inputDeviceDropDown.get(), true);

            inputLevelMeter = std::make_unique<LevelMeter> (*setup.manager);
            addAndMakeVisible (*inputLevelMeter);
        }

        addNamesToDeviceBox (*inputDeviceDropDown, true);
    }

    showCorrectDeviceName (inputDeviceDropDown.get(), true);
}

void Panel::updateSampleRateComboBox (juce::AudioIODevice* device)
{
    if (sampleRateDropDown == nullptr)
    {
        sampleRateDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateDropDown);
        sampleRateLabel = std::make_unique<juce::Label> (juce::String(), "Sample rate:");
        sampleRateLabel->attachToComponent (sampleRateDropDown.get(), true);
    }
    else
    {
        sampleRateDropDown->clear();
        sampleRateDropDown->onChange = nullptr;
    }

    for (auto rate : device->getAvailableSampleRates())
    {
        const auto intRate = juce::roundToInt (rate);

        if (intRate != 0)
            sampleRateDropDown->addItem (juce::String (intRate) + " Hz", intRate);
    }

    // setText() selects the entry with the same text, so the format must match the one given to
    // addItem(). A rate that is not listed shows as plain text with id 0, which updateConfig()
    // ignores.
    sampleRateDropDown->setText (juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz", juce::dontSendNotification);
    sampleRateDropDown->onChange = [this] { updateConfig (false, false, true, false); };
}

void Panel::updateBufferSizeComboBox (juce::AudioIODevice* device)
{
    if (bufferSizeDropDown == nullptr)
    {
        bufferSizeDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeDropDown);
        bufferSizeLabel = std::make_unique<juce::Label> (juce::String(), "Audio buffer size:");
        bufferSizeLabel->attachToComponent (bufferSizeDropDown.get(), true);
    }
    else
    {
        bufferSizeDropDown->clear();
        bufferSizeDropDown->onChange = nullptr;
    }

    auto currentRate = device->getCurrentSampleRate();

    if (currentRate == 0.0)
        currentRate = 48000.0;

    for (auto size : device->getAvailableBufferSizes())
        bufferSizeDropDown->addItem (juce::String (size) + " samples (" + juce::String (size * 1000.0 / currentRate, 1) + " ms)", size);

    bufferSizeDropDown->setSelectedId (device->getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeDropDown->onChange = [this] { updateConfig (false, false, false, true); };
}

// Ids are the index in the type's name list plus 1. An empty name is skipped but keeps its number,
// so "A", "", "C" get ids 1 and 3 and showCorrectDeviceName() can still go from index to id.
void Panel::addNamesToDeviceBox (juce::ComboBox& combo, bool isInputs)
{
    const auto names = type.getDeviceNames (isInputs);
    combo.clear (juce::dontSendNotification);

    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            combo.addItem (names[i], i + 1);

    combo.addItem (noneItem, -1);
    combo.setSelectedId (-1, juce::dontSendNotification);
}

// Index 2 selects id 3, while -1 passes through unchanged and lands on the "none" entry. The test
// button depends on the output device alone, so a call for the input box leaves it as it is.
void Panel::showCorrectDeviceName (juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;

    const auto index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), isInput);
    box->setSelectedId (index < 0 ? index : index + 1, juce::dontSendNotification);

    if (testButton != nullptr && ! isInput)
        testButton->setEnabled (index >= 0);
}

// The callers set exactly one flag. Starting from the manager's current setup keeps the settings
// that the flag does not concern. setAudioDeviceSetup() returns an empty string on success.
void Panel::updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize)
{
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (updateOutputDevice || updateInputDevice)
    {
        if (outputDeviceDropDown != nullptr)
            config.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();

        if (inputDeviceDropDown != nullptr)
            config.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();

        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // A channel choice made for the old device may not fit the new one, so the changed side
        // goes back to its default channels.
        if (updateInputDevice)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);

        // The device may have failed to open, so the boxes are set from the manager, not left at
        // what was picked.
        showCorrectDeviceName (inputDeviceDropDown.get(), true);
        showCorrectDeviceName (outputDeviceDropDown.get(), false);
        resized();
    }
    else if (updateSampleRate)
    {
        if (sampleRateDropDown != nullptr && sampleRateDropDown->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (updateBufferSize)
    {
        if (bufferSizeDropDown != nullptr && bufferSizeDropDown->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    if (error.isNotEmpty())
        ::Kelvra::Standalone::Dialogs::showWarning() ("Error when trying to open audio device!", error);
}
} // namespace Kelvra::GUI::Standalone::Settings
