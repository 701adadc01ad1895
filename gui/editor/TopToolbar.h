#pragma once

#include "gui/editor/BrushesArea.h"
#include "gui/editor/MainPresetButton.h"
#include "gui/editor/PresetArrows.h"
#include "gui/editor/PresetButtons.h"
#include "gui/editor/TransportArea.h"
#include "gui/editor/UndoRedoWidget.h"
#include "gui/kit/Images.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "processor/State.h"

#include <array>

// The strip across the top of the editor: the logos, the whole-state preset with its arrows and
// save button, the transport, the brushes and undo and redo. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A thin vertical line between groups of the toolbar ("VerticalDevider.svg"). */
class HeaderDivider : public SVGImage
{
public:
    HeaderDivider();
};

/** The maker's logo: a click shows or hides the About panel (the `showAbout` switch, which leaves
    no undo step). */
class QuenloftLogoButton : public Widget
{
public:
    explicit QuenloftLogoButton (const Parameters::Connector& showAbout);

    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (QuenloftLogoButton)
};

/** The product's logo; a click does nothing. */
class TaktivaLogoButton : public Widget
{
public:
    TaktivaLogoButton();

    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (TaktivaLogoButton)
};

/** The top toolbar. It creates, stacks and places its children; each child does its own work.
    The transport area and the brushes area cover the whole toolbar below everything else, so
    clicks on an empty part of the brushes area reach the transport area. */
class TopToolbar : public Widget
{
public:
    /** The state must outlive the toolbar. */
    explicit TopToolbar (Audio::Plugins::Taktiva::State& state);
    ~TopToolbar() override;

    /** The background, the transport area and the brushes holder fill the toolbar; every other
        child sits on its rectangle within "TopToolbar_Background". */
    void resized() override;

    Audio::Plugins::Taktiva::State& state;
    TransportArea transportArea;
    /** Holds the brushes area (the toolbar's whole rectangle). */
    OptionalComp brushesHolder;
    std::array<HeaderDivider, 3> dividers;
    UndoComp<UndoRedoWidget> undoRedo;
    Generic::SolidFill background { "TopToolbarBackground" };
    SaveButton savePreset;
    QuenloftLogoButton makerLogo;
    TaktivaLogoButton productLogo;
    NextPrevWidget presetArrows;
    MainPresetButton presetName;

private:
    JUCE_DECLARE_NON_COPYABLE (TopToolbar)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
