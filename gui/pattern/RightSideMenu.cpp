/*
 * Fills the right-hand column with one of two views and places its parts. The listener on
 * `showBars` drives `rebuildView`, which empties the holders of one view and then fills those of
 * the other. The holders themselves stay children of the menu throughout, so `resized` places
 * those of both views, filled or not. The bars view also keeps a listener on the pattern's name
 * that writes into the label made for it.
 */
#include "gui/pattern/RightSideMenu.h"

#include "gui/editor/HeaderLabel.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
// The thumb spans the full width and runs along y from `thumbStart`, as on a vertical bar; the
// orientation and mouse flags are not read.
void BarListLnF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool, int thumbStart,
                                int thumbSize, bool, bool)
{
    g.setColour (juce::Colour (trackColour));
    g.fillRect (x, y, width, height);
    g.setColour (juce::Colour (thumbColour));
    g.fillRect (x, thumbStart, width, thumbSize);
}

//==============================================================================
RightMenuHeader::RightMenuHeader()
{
    addAndMakeVisible (fill);
}

RightMenuHeader::~RightMenuHeader() = default;

void RightMenuHeader::resized()
{
    if (getWidth() >= 1 && getHeight() >= 1)
        fill.setBounds (getLocalBounds());
}

//==============================================================================
namespace
{
    /** A section title of the menu, smaller than the header labels' default so that it fits
        beside the controls of its row. */
    std::unique_ptr<HeaderLabel> makeTitle (const juce::String& text)
    {
        auto label = std::make_unique<HeaderLabel> (text);
        label->heightFraction = 0.014f;
        return label;
    }
} // namespace

RightSideMenu::RightSideMenu (Audio::Plugins::Taktiva::State& stateToUse)
    : state (stateToUse),
      viewSwitch (Parameters::Connector (state.params.showBars))
{
    // With (false, true) a holder itself is never hit, while components inside it still are, so
    // clicks beside its content fall through to what lies behind.
    for (auto* holder : std::initializer_list<juce::Component*> { &barList, &patternList, &barsLabel, &dragHint, &patternsLabel,
                                                                   &patternName, &quantizeBox })
        holder->setInterceptsMouseClicks (false, true);

    barList.setComponentID ("BarList");
    patternList.setComponentID ("PatternList");
    barsLabel.setComponentID ("BarsLabel");
    dragHint.setComponentID ("DragToMidi");
    patternsLabel.setComponentID ("PatternLabel");
    patternName.setComponentID ("PatternName");
    quantizeBox.setComponentID ("QuantizeBox");
    header.setComponentID ("RightMenuHeader");
    viewSwitch.setComponentID ("PatternButton");
    gradient.setComponentID ("RightSideGradient");
    scroller.setComponentID ("FakeScroller");

    // The constructor does not call `rebuildView` itself, so the first view comes through this
    // listener as well.
    barPatternListener = std::make_unique<Parameters::Listener> (Parameters::Connector (state.params.showBars),
                                                                 CallbackFunc { [this] { rebuildView(); } },
                                                                 true);

    // Children added later lie in front: the background comes first, and the switch follows the
    // header so that the strip does not cover it.
    for (auto* child : std::initializer_list<juce::Component*> { &background, &dragHint, &scroller, &gradient, &header, &barsLabel,
                                                                  &patternsLabel, &viewSwitch, &barList, &patternList, &patternName,
                                                                  &quantizeBox })
        addAndMakeVisible (child);
}

RightSideMenu::~RightSideMenu()
{
    // The callbacks use the holders or a label inside one, so the listeners go first.
    barPatternListener.reset();
    nameListener.reset();
}

::Kelvra::Sequencer::Modifiers::LoopFitter& RightSideMenu::getCurrentPattern() const
{
    auto& patterns = state.sequencer.patterns;
    // With four patterns, a current slot of 6 gives index 3 and a slot of -1 gives 0. The list
    // must hold at least one pattern, since an empty one has no valid index to clamp to.
    const auto index = juce::jlimit (0, patterns.getNumPatterns() - 1, patterns.getCurrentSlot());
    return *patterns.patterns[(size_t) index];
}

void RightSideMenu::rebuildView()
{
    auto& patterns = state.sequencer.patterns;
    auto& ui = state.uiState;

    if (state.params.showBars.getBool())
    {
        patternList.setComp (nullptr);
        patternsLabel.setComp (nullptr);
        dragHint.setComp (nullptr);
        quantizeBox.setComp (nullptr);

        auto& pattern = getCurrentPattern();
        barsLabel.setComp (makeTitle ("Bars"));
        barList.setComp (std::make_unique<ItemList::Specialized<BarListData>> (pattern.container, ui.barListPosition));

        // The name follows renames made while the view is shown.
        auto name = std::make_unique<HeaderLabel> (pattern.name);
        // `patternName` takes over the label, so the plain pointer for the listener is fetched
        // before the move. The callback also holds the pattern by reference; label and pattern
        // must both outlive the listener.
        auto* label = name.get();
        patternName.setComp (std::move (name));
        nameListener = Events::makeValueListener (pattern.name, CallbackFunc { [label, &pattern] { label->setText (pattern.name); } });
    }
    else
    {
        // The listener writes into the label that `patternName` owns, so it must go before that
        // holder is emptied below.
        nameListener.reset();
        barsLabel.setComp (nullptr);
        barList.setComp (nullptr);
        patternName.setComp (nullptr);

        patternsLabel.setComp (makeTitle ("Patterns"));
        dragHint.setComp (std::make_unique<SVGImage> ("Drag to Midi.svg", "BinaryData"));
        patternList.setComp (std::make_unique<ItemList::Specialized<PatternListData>> (patterns, ui.patternListPosition));
        quantizeBox.setComp (std::make_unique<QBoxButton> (patterns));
    }
}

void RightSideMenu::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    background.setBounds (getLocalBounds());

    placeChild (gradient, "RightSideGradient");
    placeChild (barsLabel, "BarsLabel");
    placeChild (patternName, "PatternName");
    placeChild (patternsLabel, "PatternLabel");
    placeChild (dragHint, "DragToMidi");
    placeChild (quantizeBox, "QuantizeBox");

    // A rebuild leaves one of the two lists empty, so both can share the same area.
    for (auto* list : { &barList, &patternList })
        Utils::placeByFractions (*list, { 0.0f, 0.1f, 1.0f, 0.8f });

    placeChild (header, "RightMenuHeader");
    placeChild (scroller, "FakeScroller");
    placeChild (viewSwitch, "PatternButton");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
