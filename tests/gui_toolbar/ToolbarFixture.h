#pragma once

#include "gui_kit/KitMouse.h"
#include "support/TestSupport.h"

#include <optional>

#include "gui/editor/TopToolbar.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/Popup.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"
#include "processor/State.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// The toolbar as the editor holds it: over a whole product state, with the shipped schemes, the
// undo history of an opened interface, the container of pop-ups and menus, the maker of value
// tooltips and an update container that counts what it is asked. Mouse events go to the component
// a press at that point of the editor reaches, as the window would deliver them.

namespace Kelvra::Testing
{
using Texts = std::vector<std::string>;

struct ToolbarEditor : juce::Component,
                       Undo::Holder,
                       GUI::PopupContainer,
                       GUI::AssetScheme::Holder,
                       GUI::UpdateContainer,
                       GUI::ToolTips::Holder,
                       GUI::Utils::BoundsReference
{
    /** The editor at the design size, the toolbar on its design rectangle. */
    ToolbarEditor()
    {
        GUI::AssetScheme::loadFiles (scheme);
        setSize (1920, 1080);
        setVisible (true);
        addAndMakeVisible (toolbar);
        toolbar.setBounds (10, 10, 1900, 80);
    }

    Undo::Interface& getUndoInterface() override { return undo; }
    juce::LookAndFeel& getPopupLookAndFeel() override { return lookAndFeel; }
    void triggerUpdate() override { ++updates; }
    juce::Component* createValueLabel (const Parameters::Connector& c) override { return new GUI::ToolTips::ValueLabel (c); }
    juce::Rectangle<int> getReferenceBounds() const override { return getLocalBounds(); }

    /** The names of the recorded steps after "Init". */
    Texts steps() const
    {
        Texts names;

        for (size_t i = 1; i < undo.getHistory().size(); ++i)
            names.push_back (undo.getHistory()[i].name.toStdString());

        return names;
    }

    /** Where a point of `c` (its own coordinates) lies in the editor. */
    juce::Point<float> inEditor (juce::Component& c, juce::Point<float> p) { return getLocalPoint (&c, p); }

    /** The component a press at that point of `c` reaches. */
    juce::Component* at (juce::Component& c, juce::Point<float> p) { return getComponentAt (inEditor (c, p).roundToInt()); }

    /** A press at a point of `c` (its centre by default), delivered to the component it reaches;
        drags and the release go to that same component, as the window does. */
    void press (juce::Component& c, std::optional<juce::Point<float>> p = {}, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto point = inEditor (c, p.value_or (c.getLocalBounds().toFloat().getCentre()));
        target = getComponentAt (point.roundToInt());
        ASSERT_NE (target, nullptr);
        buttons = mods;
        target->mouseEnter (event (point, {}));
        target->mouseDown (event (point, mods));
    }

    void dragTo (juce::Component& c, juce::Point<float> p)
    {
        ASSERT_NE (target, nullptr);
        target->mouseDrag (event (inEditor (c, p), buttons));
    }

    void releaseAt (juce::Component& c, juce::Point<float> p)
    {
        ASSERT_NE (target, nullptr);
        target->mouseUp (event (inEditor (c, p), buttons));
        target = nullptr;
    }

    /** A press and a release at one point, then the posted click runs. */
    void click (juce::Component& c, std::optional<juce::Point<float>> p = {}, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto point = p.value_or (c.getLocalBounds().toFloat().getCentre());
        press (c, point, mods);
        releaseAt (c, point);
        waitTicks();
    }

    /** Pumps until the shared timer has ticked `n` times: posted clicks have run and polling
        views followed by then. */
    static void waitTicks (int n = 3) { pumpTicks (n); }

    /** An event at an editor point, for the component pressed. */
    juce::MouseEvent event (juce::Point<float> editorPoint, juce::ModifierKeys mods)
    {
        return mouseEventAt (*target, target->getLocalPoint (this, editorPoint), mods);
    }

    /** The state as the processor makes it: its factory presets unpacked, the tutorial loaded. */
    struct ReadyState : Audio::Plugins::Taktiva::State
    {
        ReadyState() { initialise(); }
    };

    ReadyState state;
    Undo::Manager undo { state };
    juce::LookAndFeel_V4 lookAndFeel;
    int updates = 0;
    GUI::Plugins::Taktiva::TopToolbar toolbar { state };
    juce::Component* target = nullptr;
    juce::ModifierKeys buttons;
};
} // namespace Kelvra::Testing
