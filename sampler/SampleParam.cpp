#include "sampler/SampleParam.h"

#include "foundation/Singleton.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"
#include "sampler/Pads.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace Kelvra::Audio::DrumSampler
{
SampleParam::SampleParam (Layer& layerToChoose, juce::Component* owner)
    : layer (&layerToChoose), component (owner)
{
}

const Sample::List::Group& SampleParam::getGroup() const
{
    return Singleton::get<Sample::List>().getGroup (layer->category);
}

float SampleParam::getValue() const
{
    const auto size = (int) getGroup().size();

    // A group of "None" alone has one position: its value is 0 (never 0 / 0).
    return size < 2 ? 0.0f : (float) getInt() / (float) (size - 1);
}

int SampleParam::getInt() const
{
    return Singleton::get<Sample::List>().indexOf (*layer);
}

void SampleParam::setInt (int position)
{
    const auto size = juce::jmax (1, (int) getGroup().size());
    auto index = position < size ? position : 0;

    if (index < 0)
        index = size - 1;

    setValueNotifying (size < 2 ? 0.0f : (float) index / (float) (size - 1));
}

void SampleParam::setValueNotifying (float normalised)
{
    const auto current = getValue();

    if (std::isnan (normalised) || std::isnan (current) || normalised == current)
        return;

    const auto& group = getGroup();
    const auto last = (int) group.size() - 1;
    // A thousandth of a position absorbs the rounding of position / last in float, so the value of
    // a position always chooses that position again.
    const auto index = juce::jlimit (0, last, Parameters::truncateToInt ((double) last * (double) normalised + 0.001));
    const auto& entry = group[(size_t) index];

    // The sample the layer already plays (a group of "None" alone has only that one): nothing
    // changes, so nothing is recorded.
    if (const auto source = layer->holder.source; source != nullptr && entry != nullptr && source->getPath() == entry->getPath())
        return;

    choose (entry);
}

juce::String SampleParam::getText() const
{
    const auto source = layer->holder.source;
    return source != nullptr ? source->getDisplayName() : juce::String();
}

MenuItems::Item SampleParam::getMenuChoices() const
{
    std::vector<MenuItems::Item> entries;

    for (const auto& entry : getGroup())
        entries.push_back (MenuItems::Item::makeEntry (entry->getDisplayName(), [this, entry] { choose (entry); }));

    return MenuItems::Item::makeSubmenu ({}, std::move (entries));
}

void SampleParam::choose (const RefCounted<Sample::Base>& entry) const
{
    layer->holder.setSource (entry);

    if (component != nullptr)
        if (auto* container = component->findParentComponentOfClass<GUI::UpdateContainer>())
            container->triggerUpdate();

    Undo::storeAction (component, "Set Sample");
}
} // namespace Kelvra::Audio::DrumSampler
