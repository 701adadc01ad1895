/*
 * Shows a row of bar headers above a timeline, each as wide as its bar's share of the pattern
 * length. BarHeaders builds one BarHeader per bar, lays the row out again when a signature changes
 * and rebuilds it when the bars change in number or move in memory. Each BarHeader derives a mode
 * from its width and passes it to its HeaderContents, which creates the buttons and divider that
 * the mode calls for. The order matters there: the mode is set first, then the content is created,
 * then it is laid out.
 */
#include "gui/pattern/BarHeaders.h"

#include "gui/editor/BarHelpers.h"
#include "gui/editor/HeaderButtons.h"
#include "gui/kit/Images.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/kit/Sliders.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    using Kelvra::Sequencer::Modifiers::EventsContainer;

    bool hasArea (const juce::Component& c) { return c.getWidth() >= 1 && c.getHeight() >= 1; }
} // namespace

// Picks the mode from the width relative to the reference width; a width exactly on a limit gets
// the smaller mode. With a reference of 1000, a header 15 wide is hidden, 50 is stacked, 100 is
// divided and 300 is full.
HeaderMode getHeaderMode (float width, float referenceWidth)
{
    if (width <= 0.02f * referenceWidth)
        return HeaderMode::hidden;
    if (width <= 0.08f * referenceWidth)
        return HeaderMode::stacked;
    if (width <= 0.24f * referenceWidth)
        return HeaderMode::divided;
    return HeaderMode::full;
}

//==============================================================================
HeaderContents::HeaderContents (EventsContainer& patternToEdit, int barIndex)
    : pattern (patternToEdit),
      index (barIndex),
      params (patternToEdit.time, patternToEdit.time.bars[(size_t) barIndex]),
      numerator (Parameters::Connector (*params.num)),
      denominator (Parameters::Connector (*params.denum))
{
    buttons.setComponentID ("HeaderButtons");
    numerator.setComponentID ("BarHeaderNum");
    denominator.setComponentID ("BarHeaderDenum");
    // Lets presses on the line through to what lies beneath it.
    divider.setInterceptsMouseClicks (false, false);

    // Added without being shown, like the divider: createHeaderButtons makes each holder visible
    // once it has content.
    addChildComponent (buttons);
    addAndMakeVisible (denominator);
    addAndMakeVisible (numerator);
    addChildComponent (divider);
}

HeaderContents::~HeaderContents() = default;

// Creates or drops the buttons and the divider to suit `mode`, which the caller must have set. It
// positions nothing, so resized() has to follow.
void HeaderContents::createHeaderButtons()
{
    // Lets BarHeader::resized tell that content was created at least once; without it, a first
    // mode equal to the initial one would leave the holders empty.
    applied = true;

    if (mode == HeaderMode::full)
    {
        // The buttons' actions run once the click has been handled, so they may rebuild the row.
        buttons.setComp (std::make_unique<HeaderButtons> ([this] { BarHelpers::insertBar (pattern, index, this); },
                                                          [this] { BarHelpers::deleteBar (pattern, index, this); },
                                                          [this] { BarHelpers::duplicateBar (pattern, index, this); }));
    }
    else
    {
        buttons.setComp (nullptr);
    }

    if (mode == HeaderMode::full || mode == HeaderMode::divided)
        divider.setComp (std::make_unique<SVGImage> ("VerticalDevider.svg", "BinaryData"));
    else
        divider.setComp (nullptr);

    // Empty holders are not laid out: they are hidden rather than left where they last were.
    buttons.setVisible (buttons.getComp() != nullptr);
    divider.setVisible (divider.getComp() != nullptr);

    // Made transparent instead of invisible, because an invisible component gets no mouse events
    // and the numbers must still be draggable in the hidden mode.
    const auto alpha = mode == HeaderMode::hidden ? 0.0f : 1.0f;
    numerator.setAlpha (alpha);
    denominator.setAlpha (alpha);
}

void HeaderContents::resized()
{
    if (! hasArea (*this))
        return;

    switch (mode)
    {
        case HeaderMode::full:
            placeChild (buttons, "HeaderButtons");
            // The full mode is the divided layout with the buttons added.
            [[fallthrough]];
        case HeaderMode::divided:
            Utils::setBoundsFromReference (numerator, { -0.015f, 0.0f, 0.03f, 0.03f });
            Utils::setBoundsFromReference (denominator, { 0.015f, 0.0f, 0.03f, 0.03f });
            Utils::setBoundsFromReference (divider, { 0.0f, 0.0f, 0.002f, 0.03f });
            break;

        case HeaderMode::stacked:
            Utils::setBoundsFromReference (numerator, { 0.0f, -0.011f, 0.03f, 0.03f });
            Utils::setBoundsFromReference (denominator, { 0.0f, 0.011f, 0.03f, 0.03f });
            break;

        case HeaderMode::hidden:
        {
            // Both numbers stay draggable: each takes half of the header, numerator above.
            const auto area = getLocalBounds().toFloat();
            // In a header 30 pixels high, the numerator takes 0 to 15 and the denominator 15 to
            // 30.
            Utils::setBounds (numerator, area.withHeight (area.getHeight() / 2.0f));
            Utils::setBounds (denominator, area.withTrimmedTop (area.getHeight() / 2.0f));
            break;
        }
    }
}

//==============================================================================
BarHeader::BarHeader (EventsContainer& patternToEdit, int barIndex)
    : pattern (patternToEdit), index (barIndex), contents (patternToEdit, barIndex)
{
    setInterceptsMouseClicks (true, true);
    addAndMakeVisible (contents);
    contents.addMouseListener (this, true);
}

BarHeader::~BarHeader()
{
    contents.removeMouseListener (this);
}

void BarHeader::mouseDown (const juce::MouseEvent& event)
{
    // Events from the contents and their children arrive here as well, so the component that was
    // actually pressed decides. The header's own area and the transparent sliders count as a press
    // on the bar; a press on another child is left to that child.
    auto* pressed = event.originalComponent;

    if (pressed == this || dynamic_cast<TransparentSlider*> (pressed) != nullptr)
        BarHelpers::barMouseDown (event.mods, pattern, index, this);
}

void BarHeader::resized()
{
    if (! hasArea (*this))
        return;

    Utils::setBounds (contents, getLocalBounds().toFloat());

    // Measured after the contents got their new bounds, so the mode fits the current width.
    const auto newMode = getHeaderMode ((float) contents.getWidth(), Utils::getReferenceSize (*this).x);

    if (newMode != contents.mode || ! contents.applied)
    {
        contents.mode = newMode;
        contents.createHeaderButtons();
    }

    // Needed even when the size stayed the same: a new mode or newly created content would
    // otherwise keep the old layout.
    contents.resized();
}

//==============================================================================
BarHeaders::BarHeaders (EventsContainer& patternToShow)
    : pattern (patternToShow),
      timeline (patternToShow.time, true),
      timeListener (patternToShow.time.signatureChanged, CallbackFunc { [this] { resized(); } }, false),
      barsListener (patternToShow.time.barsChanged, CallbackFunc { [this] { followBarCount(); } }, false),
      barSizeListener (patternToShow.time.bars, [this] { followBarCount(); }, false)
{
    setInterceptsMouseClicks (true, true);
    // Added before the headers, so it lies behind them.
    addAndMakeVisible (timeline);
    rebuildHeaders();
}

BarHeaders::~BarHeaders() = default;

// Both bar listeners lead here. When both report the same change, the second call finds the count
// and address already matching and does nothing.
void BarHeaders::followBarCount()
{
    const auto& bars = pattern.time.bars;

    // A header edits its bar in place: the row is built again when the bars moved in memory too.
    if (bars.size() != headers.size() || seenBars != bars.data())
        rebuildHeaders();
}

void BarHeaders::rebuildHeaders()
{
    // Deleting a header also removes it from this component, as JUCE components detach from their
    // parent when destroyed.
    headers.clear();
    seenBars = pattern.time.bars.data();

    for (int i = 0; i < (int) pattern.time.bars.size(); ++i)
    {
        headers.push_back (std::make_unique<BarHeader> (pattern, i));
        addAndMakeVisible (*headers.back());
    }

    // Adding children does not start a layout, so the new headers would have no size without this
    // call.
    resized();
}

void BarHeaders::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void BarHeaders::resized()
{
    if (! hasArea (*this))
        return;

    const auto area = getLocalBounds().toFloat();
    Utils::setBounds (timeline, area);

    const auto& bars = pattern.time.bars;
    const auto length = pattern.time.getLength();

    // The length is a divisor below; zero, negative and NaN lengths leave the headers where they
    // are.
    if (! (length > 0.0))
        return;

    // Bars of length 4, 3 and 1 in a row 800 pixels wide get the shares 0.5, 0.375 and 0.125: the
    // headers start at 0, 400 and 700 and are 400, 300 and 100 wide.
    double start = 0.0;

    // Checks both sizes, since a layout can run while the bars have changed and the headers are
    // not yet rebuilt.
    for (size_t i = 0; i < headers.size() && i < bars.size(); ++i)
    {
        const auto share = bars[i].getLength() / length;

        // A bar without length keeps its header's previous bounds.
        if (share > 0.0)
            Utils::setBounds (*headers[i], { (float) (start * area.getWidth()), 0.0f, (float) (share * area.getWidth()), area.getHeight() });

        start += share;
    }
}

//==============================================================================
ScrolledHeaders::ScrolledHeaders (Scrolling::State& scrolling, EventsContainer& patternToShow)
    : Scrolling::Object<BarHeaders> (scrolling, patternToShow)
{
    comp.followsVertical = false;
}

ScrolledHeaders::~ScrolledHeaders() = default;
} // namespace Kelvra::GUI::Plugins::Taktiva
