/*
 * Builds a scrollable grid with a control for each automatable parameter of a processor. The
 * editor fills the panel first and sets its size afterwards, since the resulting resize lays out
 * the cells. Each cell picks a control from the parameter's boolean flag, step count and value
 * strings, and picks again when the processor reports changed parameter information and these
 * differ. The controls write to the parameter with notification and follow it through listeners,
 * whose updates are applied without notification so that they do not return as edits.
 */
#include "plugin/GenericEditor.h"

#include "foundation/Threads.h"
#include "plugin/Layout.h"

#include <cmath>
#include <limits>

namespace Kelvra::GUI::GenericEditor
{
namespace
{
    constexpr int cellSize = 100;

    // Gives at least one column, even at width 0, because callers divide by the result. Integer
    // division drops a partial column: 399 gives 3 and 400 gives 4.
    int getColumns (int width)
    {
        return juce::jmax (1, width / cellSize);
    }
} // namespace

//==============================================================================
ParamShape ParamShape::of (const juce::AudioProcessorParameter& parameter)
{
    return { parameter.isBoolean(), parameter.getNumSteps(), parameter.getAllValueStrings() };
}

bool ParamShape::operator== (const ParamShape& other) const
{
    return isBoolean == other.isBoolean && numSteps == other.numSteps && valueStrings == other.valueStrings;
}

//==============================================================================
ParamDisplayBase::ParamDisplayBase (juce::AudioProcessor& processorToUse, juce::AudioProcessorParameter& parameterToShow)
    : processor (processorToUse),
      parameter (parameterToShow),
      shape (ParamShape::of (parameterToShow))
{
    processor.addListener (this);
}

ParamDisplayBase::~ParamDisplayBase()
{
    processor.removeListener (this);
}

void ParamDisplayBase::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (! details.parameterInfoChanged)
        return;

    // The report may come on any thread, while components belong to the message thread. The
    // SafePointer yields null if the display has been deleted by the time the lambda runs.
    Threads::callOnMessageThread ([safeThis = juce::Component::SafePointer<ParamDisplayBase> (this)] {
        if (auto* display = safeThis.getComponent())
            display->checkShape();
    });
}

void ParamDisplayBase::checkShape()
{
    auto now = ParamShape::of (parameter);

    if (now == shape)
        return;

    shape = std::move (now);
    updateDisplay();
}

//==============================================================================
Parameter::Parameter (juce::AudioProcessor& processorToUse, juce::AudioProcessorParameter& parameterToShow)
    : ParamDisplayBase (processorToUse, parameterToShow)
{
    nameLabel.setJustificationType (juce::Justification::centred);
    // The base constructor cannot make this call, as updateDisplay is pure virtual there. Here the
    // label and holder it fills already exist.
    updateDisplay();
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (displayHolder);
}

void Parameter::updateDisplay()
{
    nameLabel.setText (parameter.getName (128), juce::dontSendNotification);
    displayHolder.setComp (createParameterDisplay (parameter));
}

void Parameter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (w < 1.0f || h < 1.0f)
        return;

    Utils::setBounds (displayHolder, { 0.0f, 0.0f, w, 0.8f * h });
    Utils::setBounds (nameLabel, { 0.0f, 0.8f * h, w, 0.2f * h });
}

//==============================================================================
std::unique_ptr<juce::Component> createParameterDisplay (juce::AudioProcessorParameter& parameter)
{
    const auto shape = ParamShape::of (parameter);

    // Tested before the list, so a choice of two named values gets buttons as well.
    if (shape.numSteps == 2 || shape.isBoolean)
        return std::make_unique<SwitchDisplay> (parameter);

    // The step count may differ by one from the number of strings: 5 strings give a list with 4, 5
    // or 6 steps. A parameter that names a few values but has many more steps gets the knob.
    if (! shape.valueStrings.isEmpty() && std::abs (shape.valueStrings.size() - shape.numSteps) <= 1)
        return std::make_unique<ChoiceDisplay> (parameter);

    return std::make_unique<SliderDisplay> (parameter);
}

//==============================================================================
SwitchDisplay::SwitchDisplay (juce::AudioProcessorParameter& parameter)
    : connector (parameter),
      listener (connector, CallbackFunc { [this] {
                    // The listener is declared after the connector and both buttons, so they exist
                    // before this can run. A value of exactly 0.5 counts as off.
                    const auto on = connector.getValue() > 0.5f;
                    onButton.setToggleState (on, juce::dontSendNotification);
                    offButton.setToggleState (! on, juce::dontSendNotification);
                } },
                true)
{
    onButton.setButtonText (connector.getTextForValue (1.0f));
    offButton.setButtonText (connector.getTextForValue (0.0f));
    onButton.onClick = [this] { connector.setValueNotifying (1.0f); };
    offButton.onClick = [this] { connector.setValueNotifying (0.0f); };
    addAndMakeVisible (onButton);
    addAndMakeVisible (offButton);
}

void SwitchDisplay::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    box.alignItems = juce::FlexBox::AlignItems::stretch;

    for (auto* button : { &onButton, &offButton })
        box.items.add (juce::FlexItem (*button).withFlex (1.0f / 2.0f));

    box.performLayout (getLocalBounds().toFloat());
    Utils::applyFlexBox (box);
}

//==============================================================================
ChoiceDisplay::ChoiceDisplay (juce::AudioProcessorParameter& parameterToShow)
    : parameter (parameterToShow),
      valueStrings (parameterToShow.getAllValueStrings()),
      connector (parameterToShow),
      listener (connector, CallbackFunc { [this] { selectCurrentValue(); } }, false)
{
    // Item IDs are the index plus one, since a ComboBox uses ID 0 for no selection.
    for (int i = 0; i < valueStrings.size(); ++i)
        box.addItem (valueStrings[i], i + 1);

    selectCurrentValue();

    box.onChange = [this] {
        const auto steps = parameter.getNumSteps();
        const auto id = box.getSelectedId();

        if (id < 1)
            return;

        parameter.beginChangeGesture();
        // With 5 steps, ID 3 is index 2 and becomes 2 / 4 = 0.5. With a single step the divisor
        // would be zero, so 0 is sent instead.
        parameter.setValueNotifyingHost (steps > 1 ? (float) (id - 1) / (float) (steps - 1) : 0.0f);
        parameter.endChangeGesture();
    };

    addAndMakeVisible (box);
}

void ChoiceDisplay::selectCurrentValue()
{
    const auto steps = juce::jmax (1, parameter.getNumSteps());
    // Reverses the mapping in onChange: with 5 steps, 0.5 * 4 gives 2 and selects ID 3. Without
    // dontSendNotification, onChange would write the value back as a new gesture.
    box.setSelectedId (juce::roundToInt (parameter.getValue() * (float) (steps - 1)) + 1, juce::dontSendNotification);
}

void ChoiceDisplay::resized()
{
    const auto x = juce::jmin (getWidth(), 8);
    box.setBounds (x, 10, getWidth() - x, juce::jmax (0, getHeight() - 20));
}

//==============================================================================
ParamLabel::ParamLabel (const Parameters::Connector& connectorToUse)
    : connector (connectorToUse),
      listener (connector, CallbackFunc { [this] { setText (connector.getText(), juce::dontSendNotification); } }, true)
{
    setBorderSize ({ 1, 1, 1, 1 });
    setJustificationType (juce::Justification::centred);
    setFont (juce::Font (10.0f));
    setEditable (false, true, false);
    onTextChange = [this] { connector.setText (getText()); };
}

juce::TextEditor* ParamLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification (juce::Justification::centred);
    return textEditor;
}

//==============================================================================
SliderDisplay::SliderDisplay (juce::AudioProcessorParameter& parameter)
    : connector (parameter),
      valueLabel (connector),
      listener (connector, CallbackFunc { [this] {
                    // During a drag the mouse decides the knob's position, so values reported back
                    // by the parameter are not applied to it.
                    if (! dragging)
                        slider.setValue (connector.getValue(), juce::dontSendNotification);
                } },
                true)
{
    const auto steps = parameter.getNumSteps();
    const auto continuous = steps == std::numeric_limits<int>::max();

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A stepped parameter snaps: 5 steps give an interval of 0.25. An interval of 0 means no
    // snapping and also covers fewer than two steps, where the divisor would not be positive.
    slider.setRange (0.0, 1.0, continuous || steps < 2 ? 0.0 : 1.0 / (double) (steps - 1));
    slider.setDoubleClickReturnValue (true, parameter.getDefaultValue());
    slider.setScrollWheelEnabled (false);
    slider.setValue (connector.getValue(), juce::dontSendNotification);
    slider.onValueChange = [this] { sliderValueChanged(); };

    // Clicks pass through both children to this component, whose mouse handlers open and close the
    // gesture.
    slider.setInterceptsMouseClicks (false, false);
    valueLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (slider);
    addAndMakeVisible (valueLabel);
}

void SliderDisplay::sliderValueChanged()
{
    const auto value = (float) slider.getValue();

    if (connector.getValue() == value)
        return;

    // A drag already has its gesture open from mouseDown; a change made outside a drag needs its
    // own begin and end.
    if (! dragging)
        connector.beginGesture();

    connector.setValueNotifying (value);

    if (! dragging)
        connector.endGesture();
}

void SliderDisplay::resized()
{
    slider.setBounds (getLocalBounds());
    valueLabel.setBounds (getLocalBounds());
}

void SliderDisplay::mouseDown (const juce::MouseEvent& e)
{
    // The flag and the gesture come before the slider sees the click, because the slider may
    // change its value at once and that change belongs inside the gesture.
    dragging = true;
    connector.beginGesture();
    slider.mouseDown (e.getEventRelativeTo (&slider));
}

void SliderDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (slider.isEnabled())
        slider.mouseDrag (e.getEventRelativeTo (&slider));
}

void SliderDisplay::mouseUp (const juce::MouseEvent& e)
{
    // The slider finishes first, while the flag and the open gesture still cover any last change
    // it makes.
    slider.mouseUp (e.getEventRelativeTo (&slider));
    dragging = false;
    connector.endGesture();
}

void SliderDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    valueLabel.showEditor();
}

//==============================================================================
void ParametersPanel::addParametersOf (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        if (! parameter->isAutomatable())
            continue;

        rows.push_back (std::make_unique<Parameter> (processor, *parameter));
        addAndMakeVisible (*rows.back());
    }
}

void ParametersPanel::resized()
{
    const auto columns = getColumns (getWidth());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto index = (int) i;
        // With 4 columns, index 5 falls in column 1 of row 1, at x 100 and y 100.
        rows[i]->setBounds ((index % columns) * cellSize, (index / columns) * cellSize, cellSize, cellSize);
    }
}

ScrollableParameters::ScrollableParameters()
    : panel (new ParametersPanel())
{
    // Passing true makes the viewport the owner that deletes the panel, so the raw pointer kept
    // here must not be deleted.
    viewport.setViewedComponent (panel, true);
    viewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (viewport);
}

void ScrollableParameters::resized()
{
    const auto columns = getColumns (getWidth());
    const auto count = (int) panel->rows.size();
    // Rounds up: 9 cells in 4 columns need (9 + 3) / 4 = 3 rows, a height of 300. The panel's
    // position is kept below, so resizing does not by itself reset the scroll position.
    const auto rowsNeeded = (count + columns - 1) / columns;

    panel->setBounds (panel->getX(), panel->getY(), getWidth(), rowsNeeded * cellSize);
    viewport.setBounds (getLocalBounds());
}

//==============================================================================
Editor::Editor (juce::AudioProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow)
{
    scrollable.getPanel().addParametersOf (processorToShow);
    addAndMakeVisible (scrollable);
    setResizable (true, true);
    setSize (400, 300);
}

void Editor::resized()
{
    scrollable.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::GenericEditor
