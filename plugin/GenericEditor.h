#pragma once

#include "gui/kit/OptionalComp.h"
#include "plugin/Connector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace Kelvra::GUI::GenericEditor
{
/** What decides which control a parameter gets. */
struct ParamShape
{
    bool isBoolean = false;
    int numSteps = 0;
    juce::StringArray valueStrings;

    static ParamShape of (const juce::AudioProcessorParameter& parameter);
    bool operator== (const ParamShape& other) const;
    bool operator!= (const ParamShape& other) const { return ! operator== (other); }
};

/** A cell of one host parameter that rebuilds its control when the processor reports changed
    parameter information and the parameter's shape differs. Message thread. */
class ParamDisplayBase : public juce::Component,
                         private juce::AudioProcessorListener
{
public:
    ParamDisplayBase (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter);
    ~ParamDisplayBase() override;

    /** Shows the parameter as it is now. */
    virtual void updateDisplay() = 0;

    const ParamShape& getShape() const noexcept { return shape; }

protected:
    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter& parameter;
    ParamShape shape;

private:
    /** Any thread. */
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void checkShape();

    JUCE_DECLARE_NON_COPYABLE (ParamDisplayBase)
};

/** One cell: the control on top, the parameter's name below it. */
class Parameter : public ParamDisplayBase
{
public:
    Parameter (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter);

    void updateDisplay() override;
    void resized() override;

    juce::Label nameLabel;
    OptionalComp displayHolder;
};

/** The control for a parameter: two buttons for a two-state one, a list for one with named values,
    otherwise a knob with a typable value label. */
std::unique_ptr<juce::Component> createParameterDisplay (juce::AudioProcessorParameter& parameter);

/** Two buttons, the "on" text above the "off" text. */
class SwitchDisplay : public juce::Component
{
public:
    explicit SwitchDisplay (juce::AudioProcessorParameter& parameter);
    void resized() override;

    Parameters::Connector connector;
    juce::TextButton onButton, offButton;

private:
    Parameters::Listener listener;
};

/** A drop-down list of the parameter's value texts. */
class ChoiceDisplay : public juce::Component
{
public:
    explicit ChoiceDisplay (juce::AudioProcessorParameter& parameter);
    void resized() override;

    juce::AudioProcessorParameter& parameter;
    juce::ComboBox box;
    juce::StringArray valueStrings;
    Parameters::Connector connector;

private:
    void selectCurrentValue();

    Parameters::Listener listener;
};

/** The parameter's value as text; typing into it sets the value through the parameter's parser. */
class ParamLabel : public juce::Label
{
public:
    explicit ParamLabel (const Parameters::Connector& connectorToUse);

    Parameters::Connector connector;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    Parameters::Listener listener;
};

/** A rotary knob with the value label over it. The display takes the mouse itself: a drag is one
    change gesture, a double click opens the label for typing, Alt-click resets to the default. */
class SliderDisplay : public juce::Component
{
public:
    explicit SliderDisplay (juce::AudioProcessorParameter& parameter);

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    Parameters::Connector connector;
    juce::Slider slider;
    ParamLabel valueLabel;
    bool dragging = false;

private:
    void sliderValueChanged();

    Parameters::Listener listener;
};

/** The cells in a grid of 100 by 100 pixels that wraps to the panel's width. */
class ParametersPanel : public juce::Component
{
public:
    /** Message thread: a cell for every automatable host parameter of the processor, in order. */
    void addParametersOf (juce::AudioProcessor& processor);

    void resized() override;

    std::vector<std::unique_ptr<Parameter>> rows;
};

/** The panel in a viewport that scrolls vertically. */
class ScrollableParameters : public juce::Component
{
public:
    ScrollableParameters();
    void resized() override;

    juce::Viewport viewport;
    ParametersPanel& getPanel() { return *panel; }

private:
    ParametersPanel* panel;
};

/** The editor of a processor without one of its own: every automatable host parameter in a cell. */
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (juce::AudioProcessor& processor);

    void resized() override;

    ScrollableParameters scrollable;
};
} // namespace Kelvra::GUI::GenericEditor
