#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/ValueListeners.h"
#include "gui/editor/ProductSliders.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Scrolling.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/Timeline.h"
#include "sequencer/Lanes.h"
#include "sequencer/TimeParameters.h"

#include <memory>
#include <vector>

// The row of bar headers above the pattern grid: one header per bar, as wide as the bar's share
// of the pattern, showing the bar's time signature as two numbers to drag and, where there is
// room, buttons to insert, delete and duplicate the bar. A press on a header leads to the bar menu
// and the bar shortcuts. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** What a header shows. The header's width against the editor's width R chooses it. */
enum class HeaderMode
{
    full = 0,    ///< above 24 % of R: buttons, divider, the numbers side by side
    divided = 1, ///< above 8 %: divider, the numbers side by side
    stacked = 2, ///< above 2 %: the numerator above the denominator
    hidden = 3   ///< the rest: the numbers invisible, still dragged (upper half numerator, lower denominator)
};

/** The mode of a header `width` pixels wide in an editor `referenceWidth` pixels wide. */
HeaderMode getHeaderMode (float width, float referenceWidth);

/** The inside of one bar's header: its buttons (when shown), the numerator and denominator to
    drag, and the divider between them (when shown). */
class HeaderContents : public Widget
{
public:
    HeaderContents (Kelvra::Sequencer::Modifiers::EventsContainer& patternToEdit, int barIndex);
    ~HeaderContents() override;

    /** Builds or removes the buttons and the divider, and shows or hides the numbers, as the mode
        asks. */
    void createHeaderButtons();

    /** Places the buttons on "HeaderButtons" and the numbers and divider at sizes relative to the
        editor, as the mode asks. */
    void resized() override;

    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    const int index;
    OptionalComp buttons;
    OptionalComp divider;
    Kelvra::Sequencer::Modifiers::BarParams params;
    MeasureSlider numerator;
    MeasureSlider denominator;
    HeaderMode mode = HeaderMode::full;
    /** Whether the mode was applied yet: a header is built without buttons and gets them, or
        not, from its first layout. */
    bool applied = false;

private:
    JUCE_DECLARE_NON_COPYABLE (HeaderContents)
};

/** One bar's header. A press on the header or on one of its numbers goes to the bar's press
    handler (the bar menu on the right button, the bar shortcuts otherwise); a press on its
    buttons does not. */
class BarHeader : public Widget
{
public:
    BarHeader (Kelvra::Sequencer::Modifiers::EventsContainer& patternToEdit, int barIndex);
    ~BarHeader() override;

    void mouseDown (const juce::MouseEvent& event) override;
    /** Gives the contents the whole header and applies the mode of the header's width. */
    void resized() override;

    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    const int index;
    HeaderContents contents;

private:
    JUCE_DECLARE_NON_COPYABLE (BarHeader)
};

/** The row of headers over a timeline of the same bars. Headers are built again whenever the
    number of bars changes; a change of a time signature only lays them out again. */
class BarHeaders : public Widget
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff14142f;

    explicit BarHeaders (Kelvra::Sequencer::Modifiers::EventsContainer& patternToShow);
    ~BarHeaders() override;

    /** Deletes every header and builds one per bar. */
    void rebuildHeaders();

    void paint (juce::Graphics& g) override;
    /** The timeline takes the whole row; header i starts after the bars before it and is as wide
        as its bar's share of the pattern's length. */
    void resized() override;

    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    Timeline timeline;
    std::vector<std::unique_ptr<BarHeader>> headers;

private:
    void followBarCount();

    /** Where the bars lay when the headers were built. */
    const void* seenBars = nullptr;
    Events::Listener timeListener;
    /** Headers follow the count at once when the bars announce their change, so no header ever
        edits a bar that moved; the size listener catches a count changed without a word. */
    Events::Listener barsListener;
    Events::SizeListener barSizeListener;

    JUCE_DECLARE_NON_COPYABLE (BarHeaders)
};

/** The header row following the grid's horizontal zoom and scroll only. */
class ScrolledHeaders : public Scrolling::Object<BarHeaders>
{
public:
    ScrolledHeaders (Scrolling::State& scrolling, Kelvra::Sequencer::Modifiers::EventsContainer& patternToShow);
    ~ScrolledHeaders() override;

private:
    JUCE_DECLARE_NON_COPYABLE (ScrolledHeaders)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
