#pragma once

#include "foundation/Broadcaster.h"
#include "gui/editor/KitModule.h"
#include "gui/editor/MasterModule.h"
#include "gui/editor/NewLane.h"
#include "gui/editor/Overlays.h"
#include "gui/editor/TopToolbar.h"
#include "gui/kit/Images.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Popup.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"
#include "processor/State.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The whole working surface of the editor on the 1920 x 1080 design canvas: the top toolbar, the
    kit and master modules, the pattern area and the right-side menu (built again whenever the
    pattern list or the current pattern changes), the bottom module (the sounds of the selected pad,
    or the randomizer while the randomize brush is chosen), the new-lane button, the section
    overlays, the About pop-up and the resize arrow. Every child sits on the rectangle of the
    dimension scheme that carries its component ID. Message thread. */
class Main : public Widget
{
public:
    explicit Main (Audio::Plugins::Taktiva::State& state);
    ~Main() override;

    void resized() override;

    Audio::Plugins::Taktiva::State& state;
    Audio::Plugins::Taktiva::Params& params;
    Audio::DrumSampler::SamplerParams& kitParams;

    /** Holds the pattern module. */
    OptionalComp sequencerSlot;
    TopToolbar topToolbar;
    KitModule kitModule;
    SVGImage resizeArrow { "ResizeArrow.svg", "BinaryData" };
    Generic::SolidFill bottomBackground { "BottomModules" };
    /** Holds the sounds-module holder or the randomizer module. */
    OptionalComp bottomSlot;
    MasterModule masterModule;
    /** Holds the right-side menu. */
    OptionalComp rightSlot;
    NewLane newLane;
    Overlays overlays;
    /** Shows the About panel while `showAbout` is on. */
    PopupComp aboutPopup { *this };

private:
    void updateAbout();
    void rebuildPatternViews();
    void updateBottomModule();

    std::unique_ptr<Parameters::Listener> aboutListener;
    std::unique_ptr<Events::Listener> patternListener;
    std::unique_ptr<Parameters::Listener> randomizeBrushListener;
    /** Whether the bottom slot holds the randomizer module. */
    bool showsRandomizer = false;
    bool builtBottom = false;

    JUCE_DECLARE_NON_COPYABLE (Main)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
