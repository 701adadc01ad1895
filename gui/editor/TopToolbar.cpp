/*
 * Assembles the toolbar from children that are wired to the shared state and otherwise work alone.
 * The constructor fills the brushes holder and then adds the children in stacking order; resized()
 * stretches the three full-size layers and puts the rest on named layout rectangles. The logo
 * buttons are image toggles that fill their own component, so placing a logo also sizes its
 * toggle.
 */
#include "gui/editor/TopToolbar.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    // Makes the child cover the parent. While the parent has no area the child keeps its previous
    // bounds.
    void fill (juce::Component& child, juce::Component& parent)
    {
        if (parent.getWidth() > 0 && parent.getHeight() > 0)
            Utils::setBounds (child, parent.getLocalBounds().toFloat());
    }

    /** Every one of the six states shows the logo. */
    Buttons::ToggleImages logoImages (const juce::String& name)
    {
        return Buttons::ToggleImages::fromNames (name, name, name, name, name, name);
    }
} // namespace

HeaderDivider::HeaderDivider() : SVGImage ("VerticalDevider.svg", "BinaryData") {}

//==============================================================================
QuenloftLogoButton::QuenloftLogoButton (const Parameters::Connector& showAbout) : toggle (showAbout)
{
    toggle.display.setImages (logoImages ("QuenloftLogo.png"));
    addAndMakeVisible (toggle);
}

void QuenloftLogoButton::resized() { fill (toggle, *this); }

// The connector is built without a parameter, so the toggle has nothing to switch.
TaktivaLogoButton::TaktivaLogoButton() : toggle (Parameters::Connector())
{
    toggle.display.setImages (logoImages ("TaktivaLogo.svg"));
    addAndMakeVisible (toggle);
}

void TaktivaLogoButton::resized() { fill (toggle, *this); }

//==============================================================================
TopToolbar::TopToolbar (Audio::Plugins::Taktiva::State& stateToShow)
    : state (stateToShow),
      transportArea (state.sequencer.transport),
      savePreset ([this] { PresetControls::savePresetDialog (state, this); }),
      makerLogo (Parameters::Connector (state.params.showAbout)),
      presetArrows (state),
      presetName (state)
{
    brushesHolder.setComp (std::make_unique<BrushesArea> (state));

    // The order is the stacking order, back to front. The background, transport area and brushes
    // holder span the whole toolbar, so they must come before the small controls; placed later,
    // they would lie over them and take their clicks.
    for (auto* child : std::initializer_list<juce::Component*> { &background, &transportArea, &brushesHolder, &makerLogo, &productLogo,
                                                                 &savePreset, &presetArrows, &presetName, &undoRedo,
                                                                 &dividers[0], &dividers[1], &dividers[2] })
        addAndMakeVisible (child);
}

TopToolbar::~TopToolbar() = default;

void TopToolbar::resized()
{
    fill (background, *this);
    fill (transportArea, *this);
    fill (brushesHolder, *this);

    // The strings are lookup keys into the layout, so they must be spelled as they are there,
    // "Devider1" included.
    placeChild (makerLogo, "QuenloftLogo");
    placeChild (productLogo, "TaktivaLogo");
    placeChild (savePreset, "SavePreset");
    placeChild (presetArrows, "PresetNavigation");
    placeChild (presetName, "PresetName");
    placeChild (dividers[0], "Devider1");
    placeChild (dividers[1], "Devider2");
    placeChild (dividers[2], "Devider3");
    placeChild (undoRedo, "UndoRedoWidget");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
