/*
 * Assembles the editor's surface and keeps its changeable parts in step with the state. Three
 * listeners drive it: the About parameter opens or closes the pop-up, the pattern broadcaster
 * rebuilds the right-side menu and the pattern module, and the brush parameter selects what the
 * bottom slot holds. The fixed children are members; the replaceable ones sit in slots, so
 * resized() can place a slot whatever it contains at the time.
 */
#include "gui/editor/Main.h"

#include "gui/editor/About.h"
#include "gui/editor/DrumPad.h"
#include "gui/pattern/PatternModule.h"
#include "gui/pattern/RightSideMenu.h"
#include "gui/sound/RandomizerModule.h"
#include "gui/sound/SoundsModuleHolder.h"
#include "sequencer/UIState.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
} // namespace

Main::Main (Audio::Plugins::Taktiva::State& stateToUse)
    : state (stateToUse),
      params (state.params),
      kitParams (state.kit.content.params),
      topToolbar (state),
      kitModule (state),
      masterModule (state),
      newLane (CallbackFunc { [this] { NewLane::addLaneOnTop (state, this); } }),
      overlays (state)
{
    overlays.setComponentID ("Overlays");
    aboutPopup.setComponentID ("AboutWindow");
    // Closing the window writes the parameter instead of leaving it on, so showAbout and the
    // pop-up agree and the next switch to on is a real change.
    aboutPopup.onClose = CallbackFunc { [this] { params.showAbout.setValueNotifying (0.0f); } };

    aboutListener = std::make_unique<Parameters::Listener> (Parameters::Connector (params.showAbout),
                                                            CallbackFunc { [this] { updateAbout(); } },
                                                            true);

    patternListener = std::make_unique<Events::Listener> (state.sequencer.patterns.broadcaster,
                                                          CallbackFunc { [this] { rebuildPatternViews(); } },
                                                          false);
    // The first build; from here on the pattern broadcaster asks for the rebuilds.
    rebuildPatternViews();

    randomizeBrushListener = std::make_unique<Parameters::Listener> (
        Parameters::Connector (std::make_unique<::Kelvra::Sequencer::UIState::BrushParam> (state.uiState)),
        CallbackFunc { [this] { updateBottomModule(); } },
        true);

    // The order is the stacking order from back to front: the bottom background lies behind
    // everything, while the pop-up, the overlays and the resize arrow come last.
    for (auto* child : std::initializer_list<juce::Component*> { &bottomBackground, &topToolbar, &rightSlot, &kitModule,
                                                                  &bottomSlot, &masterModule, &sequencerSlot, &newLane,
                                                                  &aboutPopup, &overlays, &resizeArrow })
    {
        addAndMakeVisible (child);
        child->toFront (false); // the pop-up added itself when it was made
    }
}

Main::~Main()
{
    // The listeners go before any child does, so no callback can refill a slot while the surface
    // is being taken down.
    randomizeBrushListener.reset();
    patternListener.reset();
    aboutListener.reset();
}

void Main::resized()
{
    placeChild (topToolbar, "TopToolbar_Background");
    placeChild (rightSlot, "RightSideMenu");
    placeChild (kitModule, "KitModule");
    placeChild (bottomSlot, "SoundsModule");
    placeChild (masterModule, "MasterModule");
    placeChild (sequencerSlot, "SequencerArea");
    placeChild (newLane, "NewLaneButton");

    if (getWidth() >= 1 && getHeight() >= 1)
    {
        const auto about = getDimension ("AboutWindow");

        if (about.getWidth() > 0.0f && about.getHeight() > 0.0f)
            aboutPopup.placeInOwner (Utils::fractionOf (getLocalBounds().toFloat(), about));
    }

    placeChild (bottomBackground, "BottomModules");
    placeChild (resizeArrow, "ResizeArrow");

    if (getWidth() >= 1 && getHeight() >= 1)
        Utils::placeByFractions (overlays, { 0.0f, 0.0f, 1.0f, 1.0f });
}

void Main::updateAbout()
{
    if (params.showAbout.getBool())
        aboutPopup.open (std::make_unique<About> (Parameters::Connector (params.showAbout)));
    else if (aboutPopup.isOpen())
        aboutPopup.close();

    // A panel that has just opened has no place yet; this gives it the "AboutWindow" rectangle.
    resized();
}

void Main::rebuildPatternViews()
{
    // Both views are made from the state alone, so anything the old ones kept only in themselves
    // is not carried over.
    rightSlot.setComp (std::make_unique<RightSideMenu> (state));
    sequencerSlot.setComp (std::make_unique<PatternModule> (state));
}

void Main::updateBottomModule()
{
    const bool randomizer = isRandomizeBrush (state.uiState);

    // showsRandomizer starts as false, so without builtBottom a first call with another brush
    // would look up to date and leave the slot empty. Later, a change between two brushes that are
    // not the randomize brush keeps the existing module.
    if (builtBottom && randomizer == showsRandomizer)
        return;

    builtBottom = true;
    showsRandomizer = randomizer;

    if (randomizer)
        bottomSlot.setComp (std::make_unique<RandomizerModule> (state.sequencer.randomizer));
    else
        bottomSlot.setComp (std::make_unique<SoundsModuleHolder> (state.kit.content.pads,
                                                                  state.kit.content.hitQueue,
                                                                  state.uiState,
                                                                  state.kit.content.params));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
