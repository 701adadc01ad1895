#pragma once

#include "PatternRig.h"

#include "gui/kit/Buttons.h"
#include "gui/pattern/PatternModule.h"
#include "plugin/Layout.h"

#include <memory>

namespace Kelvra::Testing
{
/** The pattern module of a fresh state, on the editor's stand-in at 1920 x 1080. */
class PatternModuleRig : public PatternTest
{
protected:
    PatternModuleRig()
    {
        host.setSize (1920, 1080);
        host.setVisible (true);
    }

    /** Builds the module anew, places it on "SequencerArea" and lets its listeners run. */
    GUI::Plugins::Taktiva::PatternModule& build()
    {
        module.reset();
        module = std::make_unique<GUI::Plugins::Taktiva::PatternModule> (state);
        host.addAndMakeVisible (*module);
        place();
        return *module;
    }

    /** Places the module on "SequencerArea" of the stand-in's size. */
    void place()
    {
        GUI::Utils::placeByFractions (*module, host.getScheme().getDimension ("SequencerArea"));
        pumpTicks (2);
    }

    /** A click on a button's area, the click it posts and the edit that click posts. */
    static void click (GUI::Buttons::TransparentToggle& area)
    {
        area.mouseDown (mouseEventAt (area, { 2.0f, 2.0f }));
        area.mouseUp (mouseEventAt (area, { 2.0f, 2.0f }));
        settle();
        settle();
    }

    std::unique_ptr<GUI::Plugins::Taktiva::PatternModule> module;
};
} // namespace Kelvra::Testing
