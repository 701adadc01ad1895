#pragma once

#include "gui_widgets/Mouse.h"
#include "support/TestSupport.h"

#include "gui/kit/AssetScheme.h"
#include "gui/kit/Popup.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Presets.h"
#include "plugin/Undo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// The product editor as the modules see it, at the design size 1920 x 1080: the shipped schemes,
// named undo steps over a whole state, the container of pop-ups and value tooltips, the reference
// size of captions, and a count of the updates asked of it.

namespace Kelvra::Testing
{
struct ProductRoot : juce::Component,
                     Undo::Holder,
                     GUI::UpdateContainer,
                     GUI::AssetScheme::Holder,
                     GUI::PopupContainer,
                     GUI::ToolTips::Holder,
                     GUI::Utils::BoundsReference
{
    explicit ProductRoot (Presets::Base& state) : undo (state)
    {
        GUI::AssetScheme::loadFiles (scheme);
        setSize (1920, 1080);
        setVisible (true); // so that hit tests find the children
    }

    Undo::Interface& getUndoInterface() override { return undo; }
    void triggerUpdate() override { ++updates; }
    juce::LookAndFeel& getPopupLookAndFeel() override { return popupLookAndFeel; }
    juce::Component* createValueLabel (const Parameters::Connector& connector) override
    {
        return new GUI::ToolTips::ValueLabelWithBackground (connector);
    }
    juce::Rectangle<int> getReferenceBounds() const override { return getLocalBounds(); }

    /** The names of the recorded steps after "Init". */
    std::vector<std::string> steps() const
    {
        std::vector<std::string> names;

        for (size_t i = 1; i < undo.getHistory().size(); ++i)
            names.push_back (undo.getHistory()[i].name.toStdString());

        return names;
    }

    Undo::Manager undo;
    juce::LookAndFeel_V4 popupLookAndFeel;
    int updates = 0;
};

/** The first component below `root` (itself included) whose component ID is `id`. */
inline juce::Component* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;

    return nullptr;
}

/** Where `component` lies in `root`'s coordinates, through every placing transform. */
inline juce::Rectangle<float> boundsInRoot (const juce::Component& root, const juce::Component& component)
{
    auto r = component.getLocalBounds().toFloat();

    for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
        r = (r + c->getPosition().toFloat()).transformedBy (c->getTransform());

    return r;
}
} // namespace Kelvra::Testing
