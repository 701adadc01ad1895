#pragma once

#include "plugin/Parameter.h"
#include "sampler/SampleList.h"

namespace juce
{
class Component;
}

namespace Kelvra::Audio::DrumSampler
{
/** Chooses a layer's factory sample from the group of its category (Sample::List): normalised 0 is
    the group's "None", 1 its last sample; the integer value is the position in the group, the
    text the current sample's name, and the menu lists the whole group in order. It keeps no value
    of its own, so changes made elsewhere (loading, undo) show at once. Every choice is an undo step
    "Set Sample" recorded through the control that owns the parameter, after the nearest update
    container above that control has been told. Message thread; must not outlive the layer or the
    control. */
class SampleParam : public Parameters::WithOwnGesture<>
{
public:
    /** Over a layer; `component` (may be null) is the control that owns the parameter. */
    SampleParam (Layer& layer, juce::Component* component);

    /** The position divided by the group's last position; 0 for a group of "None" alone. */
    float getValue() const override;
    /** Chooses entry trunc ((size - 1) x v) (values outside 0..1 are taken as their nearer end);
        nothing when v is the current value or not a number. */
    void setValueNotifying (float normalised) override;
    /** Chooses entry i; a position past the end chooses "None", a negative one the last sample. */
    void setInt (int position) override;
    /** The position in the group (0 for a sample that is not in it). */
    int getInt() const override;
    /** The display name of the layer's sample. */
    juce::String getText() const override;
    /** The group's entries in group order; choosing one always records a step, even the current. */
    MenuItems::Item getMenuChoices() const override;
    bool isUndoable() const override { return true; }

private:
    const Sample::List::Group& getGroup() const;
    void choose (const RefCounted<Sample::Base>& entry) const;

    Layer* layer;
    juce::Component* component;
};
} // namespace Kelvra::Audio::DrumSampler
