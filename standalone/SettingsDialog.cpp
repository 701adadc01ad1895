/*
 * Builds the content of the audio/MIDI settings dialog and hands it to the dialog launcher. A
 * device selector fills the window; when the processor reports a possible feedback loop, a mute
 * row goes above it. The row's toggle and the plugin interface share one atomic flag: a click
 * writes it, and a shared timer callback reads it back.
 */
#include "standalone/SettingsDialog.h"

#include "foundation/Singleton.h"
#include "gui/kit/Fonts.h"
#include "plugin/Layout.h"
#include "standalone/Dialogs.h"

namespace Kelvra::GUI::Standalone
{
namespace
{
    // The alpha byte is ff, so filling with this colour keeps the promise SettingsComponent makes
    // with setOpaque (true).
    constexpr juce::uint32 background = 0xff282858;
}

SettingsLnF::SettingsLnF()
{
    for (int id : { (int) juce::ListBox::backgroundColourId, (int) juce::TextButton::buttonColourId, (int) juce::Label::backgroundColourId,
                     (int) juce::ComboBox::backgroundColourId, (int) juce::PopupMenu::backgroundColourId })
        setColour (id, juce::Colour (background));
}

juce::Font SettingsLnF::getFont()
{
    return Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf", "BinaryData").withHeight (14.0f);
}

juce::Font SettingsLnF::getTextButtonFont (juce::TextButton&, int) { return getFont(); }
juce::Font SettingsLnF::getPopupMenuFont() { return getFont(); }
juce::Font SettingsLnF::getComboBoxFont (juce::ComboBox&) { return getFont(); }
juce::Font SettingsLnF::getLabelFont (juce::Label&) { return getFont(); }

//==============================================================================
AtomicFlagToggle::AtomicFlagToggle (const juce::String& buttonText, std::atomic<bool>& flagToFollow)
    : juce::ToggleButton (buttonText),
      flag (flagToFollow),
      listener (Singleton::get<Events::SharedTimer>(),
                CallbackFunc { [this] { setToggleState (flag.load(), juce::dontSendNotification); } },
                false)
{
    // Shows the flag's present value without waiting for the first tick. With no notification
    // clicked() does not run, so following the flag does not write it back.
    setToggleState (flag.load(), juce::dontSendNotification);
}

void AtomicFlagToggle::clicked()
{
    flag.store (getToggleState());
}

//==============================================================================
MuteLoopDisplay::MuteLoopDisplay (::Kelvra::Standalone::MuteInputFlag& flag)
    : toggle ("Mute audio input", flag.muteInput)
{
    // The order matters: resized() lays the children out in this order, which puts the label on
    // the left.
    addAndMakeVisible (label);
    addAndMakeVisible (toggle);
}

void MuteLoopDisplay::resized()
{
    if (getNumChildComponents() == 0)
        return;

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::center;

    // A zero basis with equal growth gives equal widths whatever the children contain: two
    // children get 0.5 each, so a row 250 wide splits into 125 and 125.
    const auto share = 1.0f / (float) getNumChildComponents();

    for (auto* child : getChildren())
        box.items.add (juce::FlexItem (*child).withFlex (share, 1.0f, 0.0f));

    box.performLayout (getLocalBounds().toFloat());
    Utils::applyFlexBox (box);
}

//==============================================================================
SettingsComponent::SettingsComponent (::Kelvra::Standalone::PluginInterface& interfaceToUse)
    : pluginInterface (interfaceToUse)
{
    lookAndFeel = std::make_unique<LnFHolder<SettingsLnF>> (*this);
    setOpaque (true);
    addAndMakeVisible (deviceSelector);
    addAndMakeVisible (feedbackRow);
}

SettingsComponent::~SettingsComponent()
{
    lookAndFeel.reset();
    feedbackRow.setComp (nullptr);
    deviceSelector.setComp (nullptr);
}

void SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
}

void SettingsComponent::resized()
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (feedbackRow.getComp() == nullptr)
    {
        deviceSelector.setBounds (getLocalBounds());
        return;
    }

    if (width <= 0.0f || height <= 0.0f)
        return;

    // f is the row's share of the height. At 500 by 600 with 24-pixel items f is 0.04: the row
    // takes x 75, y 18, 250 by 24, and the selector starts at y 42 and takes the remaining 558.
    const auto itemHeight = getDeviceSelector() != nullptr ? (float) getDeviceSelector()->getItemHeight() : 24.0f;
    const auto f = itemHeight / height;

    if (f > 0.0f)
        Utils::setBounds (feedbackRow, { 0.15f * width, 0.03f * height, 0.5f * width, f * height });

    // When the window is so low that the row leaves nothing below it, the selector keeps its
    // former bounds instead of getting a negative height.
    if (0.97f - f > 0.0f)
        Utils::setBounds (deviceSelector, { 0.0f, (f + 0.03f) * height, width, (0.97f - f) * height });
}

std::unique_ptr<SettingsComponent> createSettingsComponent (::Kelvra::Standalone::PluginInterface& pluginInterface)
{
    auto content = std::make_unique<SettingsComponent> (pluginInterface);

    const auto producesMidi = pluginInterface.getProcessor().producesMidi();
    const auto [inputs, outputs] = pluginInterface.getChannelConfiguration();

    content->deviceSelector.setComp (std::make_unique<AudioDeviceSelectorComponent> (pluginInterface.getDeviceManager(),
                                                                                      0, inputs, 0, outputs,
                                                                                      true, producesMidi, true, false));

    auto& flag = pluginInterface.getMuteInputFlag();

    if (flag.potentialFeedbackLoop)
        content->feedbackRow.setComp (std::make_unique<MuteLoopDisplay> (flag));

    // Comes last, because the size change calls resized(), which needs to know whether the row
    // exists and how high the selector's items are.
    content->setSize (500, 600);
    return content;
}

// Builds new content each time, so the channel counts and the feedback state are read afresh at
// every opening.
void showAudioSettings (::Kelvra::Standalone::PluginInterface& pluginInterface)
{
    ::Kelvra::Standalone::Dialogs::launchDialog() ("Audio/MIDI Settings", createSettingsComponent (pluginInterface));
}
} // namespace Kelvra::GUI::Standalone
