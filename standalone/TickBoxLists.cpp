/*
 * Draws and drives the tick-box lists of the device settings and the input level bar. Each list is
 * its own list model: it keeps the row texts or devices it last read, but asks the device manager
 * for the on or off state at each paint, and a flip goes straight to the manager. After a device
 * change the kept rows are stale until refresh() or updateDevices() runs. The level bar polls the
 * manager's meter by timer.
 */
#include "standalone/TickBoxLists.h"

#include <cmath>

namespace Kelvra::GUI::Standalone::Settings
{
namespace
{
    void drawRow (juce::ListBox& list, juce::Graphics& g, int width, int height, bool on, const juce::String& text)
    {
        // The row height is also the width of the tick column, and the click handlers use the same
        // limit. In a row 22 high the box is 16.5 wide, from 5.5 to 22, and the text starts at 27.
        const auto x = (float) list.getRowHeight();
        const auto tickSize = 0.75f * (float) height;

        list.getLookAndFeel().drawTickBox (g, list, x - tickSize, ((float) height - tickSize) * 0.5f, tickSize, tickSize,
                                           on, true, true, false);

        g.setFont ((float) height * 0.6f);
        g.setColour (list.findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (on ? 1.0f : 0.6f));
        g.drawText (text, juce::Rectangle<int> ((int) x + 5, 0, width - (int) x - 5, height), juce::Justification::centredLeft, false);
    }

    int countPairsOn (const juce::BigInteger& pairs)
    {
        return pairs.countNumberOfSetBits();
    }
} // namespace

juce::String getPairName (const juce::String& first, const juce::String& second)
{
    juce::String common;

    for (int j = 0; j < first.length(); ++j)
        if (first.substring (0, j).equalsIgnoreCase (second.substring (0, j)))
            common = first.substring (0, j);

    // Cuts back to the last space so that a number is not split: "Input 10" and "Input 11" share
    // "Input 1", which shrinks to "Input " and gives "Input 10 + 11".
    while (common.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (common.getLastCharacter()))
        common = common.dropLastCharacters (1);

    return first.trim() + " + " + second.substring (common.length()).trim();
}

void paintEmptyMessage (juce::ListBox& list, juce::Graphics& g, const juce::String& message)
{
    g.setColour (juce::Colours::grey);
    g.setFont (0.5f * (float) list.getRowHeight());
    g.drawText (message, 0, 0, list.getWidth(), list.getHeight() / 2, juce::Justification::centred, true);
}

//==============================================================================
ChannelSelector::ChannelSelector (const AudioDeviceSetupDetails& details, Side sideToShow, const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr),
      setup (details),
      side (sideToShow),
      noItemsMessage (noItemsText)
{
    // details.manager must be set, since refresh() uses it at once. The rows are read before
    // setModel() makes the list ask for their count.
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

ChannelSelector::~ChannelSelector()
{
    // This object is its own model and its ListBox base is destroyed last, so the list must let go
    // of the model here.
    setModel (nullptr);
}

void ChannelSelector::refresh()
{
    rows.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto names = side == inputs ? device->getInputChannelNames() : device->getOutputChannelNames();

        for (int i = 0; i < names.size(); i += 2)
        {
            if (i + 1 >= names.size())
                rows.add (names[i].trim());
            else
                rows.add (getPairName (names[i], names[i + 1]));
        }
    }

    updateContent();
    repaint();
}

bool ChannelSelector::isRowOn (int row) const
{
    const auto current = setup.manager->getAudioDeviceSetup();
    const auto& bits = side == inputs ? current.inputChannels : current.outputChannels;
    return bits[row * 2] || bits[row * 2 + 1];
}

void ChannelSelector::flipRow (int row)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    auto config = setup.manager->getAudioDeviceSetup();
    auto& bits = side == inputs ? config.inputChannels : config.outputChannels;

    juce::BigInteger pairs;

    for (int i = 0; i < 256; i += 2)
        pairs.setBit (i / 2, bits[i] || bits[i + 1]);

    // With the default flag left on, the manager would choose the channels itself and ignore the
    // bits set below.
    if (side == inputs)
        config.useDefaultInputChannels = false;
    else
        config.useDefaultOutputChannels = false;

    const auto minPairs = (side == inputs ? setup.minNumInputChannels : setup.minNumOutputChannels) / 2;
    const auto maxPairs = (side == inputs ? setup.maxNumInputChannels : setup.maxNumOutputChannels) / 2;

    if (pairs[row])
    {
        if (countPairsOn (pairs) > minPairs)
            pairs.setBit (row, false);
    }
    else
    {
        // At the maximum another pair makes room: the lowest, or the highest when the new row lies
        // below all that are on. With two pairs allowed and 0 and 1 on, row 3 drops 0; with 2 and
        // 3 on, row 0 drops 3. The second test ensures there is a pair to drop.
        if (countPairsOn (pairs) >= maxPairs && countPairsOn (pairs) > 0)
        {
            const auto lowest = pairs.findNextSetBit (0);

            if (row > lowest)
                pairs.setBit (lowest, false);
            else
                pairs.setBit (pairs.getHighestBit(), false);
        }

        pairs.setBit (row, true);
    }

    // Writes both channels of each pair, so a pair that had only one channel on, even in another
    // row, becomes fully on.
    for (int i = 0; i < 256; ++i)
        bits.setBit (i, pairs[i / 2]);

    setup.manager->setAudioDeviceSetup (config, true);
}

void ChannelSelector::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (rows.isEmpty())
        paintEmptyMessage (*this, g, noItemsMessage);
}

int ChannelSelector::getNumRows()
{
    return rows.size();
}

void ChannelSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    g.fillAll (findColour (juce::ListBox::backgroundColourId, true));
    drawRow (*this, g, width, height, isRowOn (row), rows[row]);
}

void ChannelSelector::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    if (e.x < getRowHeight())
        flipRow (row);
}

void ChannelSelector::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipRow (row);
}

void ChannelSelector::returnKeyPressed (int row)
{
    flipRow (row);
}

//==============================================================================
MidiSelector::MidiSelector (juce::AudioDeviceManager& manager, const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr),
      deviceManager (manager),
      noItemsMessage (noItemsText)
{
    updateDevices();
    setModel (this);
    setOutlineThickness (1);
}

MidiSelector::~MidiSelector()
{
    setModel (nullptr);
}

void MidiSelector::updateDevices()
{
    // Changes only the array; the list picks up a new row count at its next updateContent().
    devices = juce::MidiInput::getAvailableDevices();
}

void MidiSelector::flipRow (int row)
{
    if (! juce::isPositiveAndBelow (row, devices.size()))
        return;

    // id refers into devices, so the array must not be re-read before the call below is done.
    const auto& id = devices.getReference (row).identifier;
    deviceManager.setMidiInputDeviceEnabled (id, ! deviceManager.isMidiInputDeviceEnabled (id));
}

int MidiSelector::getBestHeight (int preferredHeight)
{
    const auto extra = 2 * getOutlineThickness();
    // With 22-pixel rows and an outline of 1, three devices get 68, ten at a preferred 100 get
    // 100, and none still gets 46, which leaves room for the empty message.
    return juce::jmax (2 * (getRowHeight() + getOutlineThickness()), juce::jmin (preferredHeight, getNumRows() * getRowHeight() + extra));
}

void MidiSelector::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (devices.isEmpty())
        paintEmptyMessage (*this, g, noItemsMessage);
}

int MidiSelector::getNumRows()
{
    return devices.size();
}

void MidiSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, devices.size()))
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto& device = devices.getReference (row);
    drawRow (*this, g, width, height, deviceManager.isMidiInputDeviceEnabled (device.identifier), device.name);
}

void MidiSelector::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    if (e.x < getRowHeight())
        flipRow (row);
}

void MidiSelector::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipRow (row);
}

void MidiSelector::returnKeyPressed (int row)
{
    flipRow (row);
}

//==============================================================================
LevelMeter::LevelMeter (juce::AudioDeviceManager& manager)
    : deviceManager (manager),
      inputLevelGetter (manager.getInputLevelGetter()),
      timer (CallbackFunc { [this] { tick(); } })
{
    timer.startTimer (50);
}

LevelMeter::~LevelMeter()
{
    timer.stopTimer();
}

void LevelMeter::tick()
{
    if (! isShowing())
    {
        // Forgets the level while hidden, so the first reading after showing is compared with
        // zero.
        level = 0.0f;
        return;
    }

    const auto newLevel = (float) inputLevelGetter->getCurrentLevel();

    // Compares with the level last taken, not the last one read, so a slow drift still leads to a
    // repaint: from 0.100, 0.104 is skipped and 0.106 is taken.
    if (std::abs (level - newLevel) > 0.005f)
    {
        level = newLevel;
        repaint();
    }
}

void LevelMeter::paint (juce::Graphics& g)
{
    // Passes on the cube root, which lifts quiet levels: 0.125 becomes 0.5. At zero the logarithm
    // is minus infinity and exp() turns that into 0.
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), (float) std::exp (std::log (level) / 3.0));
}
} // namespace Kelvra::GUI::Standalone::Settings
