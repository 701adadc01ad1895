#pragma once

#include "support/TestSupport.h"

#include "foundation/Reflector.h"
#include "plugin/Connector.h"
#include "plugin/Presets.h"
#include "plugin/Undo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// What the controls of the kit edit in their tests: a small state with a level, a switch and a
// mode, kept in undo snapshots, its parameters, and a stand-in for the editor that records the
// controls' undo steps.

namespace Kelvra::Testing
{
struct ControlState : Presets::Base
{
    void reflectContent (Reflector& r) override
    {
        r.value ("level", level);
        r.value ("power", power);
        r.value ("mode", mode);
    }

    float level = 0.25f;
    bool power = false;
    int mode = 1;
};

/** The level as a continuous parameter named "Level" with the default 0.5. */
class LevelParam : public Parameters::WithOwnGesture<Parameters::FloatLike<float>>
{
public:
    explicit LevelParam (float& level) : WithOwnGesture (level, 0.5f) {}

    juce::String getName() const override { return "Level"; }
    bool isUndoable() const override { return undoable; }

    bool undoable = true;
};

/** The power switch, named "Power". */
class PowerParam : public Parameters::BoolRef
{
public:
    using BoolRef::BoolRef;

    juce::String getName() const override { return "Power"; }
};

/** The mode, 1 to 4, named "Mode". */
class ModeParam : public Parameters::IntRef<int>
{
public:
    explicit ModeParam (int& mode) : IntRef (mode, 1.0f, 4.0f) {}

    juce::String getName() const override { return "Mode"; }
};

/** The editor as far as the controls see it: an undo holder over the state. */
struct UndoEditor : juce::Component, Undo::Holder
{
    UndoEditor()
    {
        setSize (400, 300);
        setVisible (true); // so that hit tests find its children
    }

    Undo::Interface& getUndoInterface() override { return undo; }

    /** The names of the recorded steps after "Init". */
    std::vector<std::string> steps() const
    {
        std::vector<std::string> names;

        for (size_t i = 1; i < undo.getHistory().size(); ++i)
            names.push_back (undo.getHistory()[i].name.toStdString());

        return names;
    }

    ControlState state;
    Undo::Manager undo { state };
    LevelParam level { state.level };
    PowerParam power { state.power };
    ModeParam mode { state.mode };
};
} // namespace Kelvra::Testing
