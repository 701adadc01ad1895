/*
 * Edits whole bars of a pattern, keeping the list of bars and the pulses of each lane in step. The
 * public functions mostly hand a private edit to post, which runs it later as a named step. That
 * edit checks the index again, changes bars and lanes, broadcasts, and returns whether anything
 * changed. The edits find a bar's pulses by its time range, so the range has to be taken before
 * the bars change. The menu and the mouse handler at the end only choose which public function to
 * call.
 */
#include "gui/editor/BarHelpers.h"

#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "gui/editor/EditStep.h"
#include "gui/kit/DropDownMenu.h"
#include "gui/kit/Keyboard.h"
#include "sequencer/BarClipboard.h"

#include <algorithm>

namespace Kelvra::GUI::Plugins::Taktiva::BarHelpers
{
namespace
{
    using namespace Sequencer::Modifiers;
    using Sequencer::TimeRange;

    // The edits below cast the index to size_t after this check, so a negative one such as -1 has
    // to be refused here.
    bool isBar (const EventsContainer& pattern, int index)
    {
        return index >= 0 && index < (int) pattern.time.bars.size();
    }

    // Needs an index that isBar accepts. The result is a copy that does not follow later changes
    // of the bars.
    TimeRange rangeOf (const EventsContainer& pattern, int index)
    {
        return { pattern.time.getStartOf (index), pattern.time.bars[(size_t) index].getLength() };
    }

    // Takes the bar by value: reflect works on a changeable object, and the caller's pattern is
    // const.
    nlohmann::json writeBar (Bar bar)
    {
        Json::Saver saver ({}, "");
        bar.reflect (saver);
        nlohmann::json value;
        saver.write (value);
        return value;
    }

    nlohmann::json writePulses (Pulses& pulses)
    {
        Json::Saver saver ({}, "");
        ChildContainerSerializer { "Step", pulses, false, reflectNamedModifier }.reflect (saver);
        nlohmann::json value;
        saver.write (value);
        return value;
    }

    // Returns pulses that belong to the caller, so paste can move them one by one into a lane.
    Pulses readPulses (const nlohmann::json& value)
    {
        Pulses pulses;
        Json::Loader loader ({}, value);
        ChildContainerSerializer { "Step", pulses, false, reflectNamedModifier }.reflect (loader);
        return pulses;
    }

    /** The bar's signature and every lane's pulses in it, as the clipboard holds a bar: what an
        edit of the bar is compared by. */
    nlohmann::json describeBar (const EventsContainer& pattern, int index)
    {
        // Entry 0 is the signature and entry k + 1 is lane k. A null lane still adds an entry, an
        // empty one, so the positions hold.
        auto description = nlohmann::json::array();
        description.push_back (writeBar (pattern.time.bars[(size_t) index]));
        const auto range = rangeOf (pattern, index);

        for (const auto& lane : pattern.lanes)
        {
            auto copies = lane != nullptr ? lane->pulses.copyRange (range) : Pulses {};
            description.push_back (writePulses (copies));
        }

        return description;
    }

    void notifyBars (EventsContainer& pattern)
    {
        pattern.time.barsChanged.broadcast();
        pattern.broadcaster.broadcast();
    }

    //==============================================================================
    /** Whether the pattern takes one more bar. */
    bool hasRoom (const EventsContainer& pattern)
    {
        return (int) pattern.time.bars.size() < MusicalTime::maxBars;
    }

    // Inserts after the last bar: with 4 bars that is insertBar (3), and with none insertBar (-1),
    // the front. The count before and after tells whether a bar was really added.
    bool appendBar (EventsContainer& pattern)
    {
        const auto count = pattern.time.bars.size();
        pattern.insertBar ((int) count - 1);
        return pattern.time.bars.size() != count;
    }

    bool insertAfter (EventsContainer& pattern, int index)
    {
        // -1 is no bar but a valid place here, in front of the first one.
        if (index != -1 && ! isBar (pattern, index))
            return false;

        const auto count = pattern.time.bars.size();
        pattern.insertBar (index);
        return pattern.time.bars.size() != count;
    }

    bool duplicate (EventsContainer& pattern, int index)
    {
        // The limit is checked here because the bar goes straight into the vector below, not
        // through insertBar.
        if (! isBar (pattern, index) || ! hasRoom (pattern))
            return false;

        auto& bars = pattern.time.bars;
        const auto bar = bars[(size_t) index];
        // The range and the copies are taken while bars and pulses still match, before the insert.
        // Null lanes get an empty entry so that copies[k] belongs to lanes[k].
        const auto range = rangeOf (pattern, index);
        std::vector<Pulses> copies;

        for (const auto& lane : pattern.lanes)
            copies.push_back (lane != nullptr ? lane->pulses.copyRange (range) : Pulses {});

        // Duplicating index 1 of A, B, C gives A, B, B, C.
        bars.insert (bars.begin() + index + 1, bar);
        pattern.time.barsChanged.broadcast();

        // The copies go in front of the bar's own pulses, which then make the second bar.
        for (size_t k = 0; k < pattern.lanes.size(); ++k)
        {
            if (auto& lane = pattern.lanes[k])
            {
                lane->pulses.pasteAt (copies[k], range);
                lane->broadcaster.broadcast();
            }
        }

        pattern.broadcaster.broadcast();
        return true;
    }

    bool clear (EventsContainer& pattern, int index)
    {
        if (! isBar (pattern, index))
            return false;

        // Kept for the comparison at the end: clearing a bar that is already clear returns false.
        const auto before = describeBar (pattern, index);
        const auto range = rangeOf (pattern, index);

        for (auto& lane : pattern.lanes)
        {
            if (lane == nullptr)
                continue;

            auto& pulses = lane->pulses;
            const auto found = pulses.getIndexRange (range);

            // found.last is itself part of the bar, hence <=. The size check ends the loop when
            // the range reaches past the last pulse.
            for (int i = found.first; i <= found.last && i < (int) pulses.size(); ++i)
            {
                if (auto& pulse = pulses[(size_t) i])
                {
                    // Cutting to one step comes first, so that front() is the only step left to
                    // switch off. The pulse's duration is not touched, so the bar keeps its
                    // rhythm.
                    pulse->setNumSteps (1);
                    pulse->steps.front().enabled = false;
                    pulse->broadcaster.broadcast();
                }
            }

            lane->broadcaster.broadcast();
        }

        pattern.broadcaster.broadcast();
        return describeBar (pattern, index) != before;
    }

    bool remove (EventsContainer& pattern, int index)
    {
        auto& bars = pattern.time.bars;

        // The last remaining bar is never removed.
        if (bars.size() < 2 || ! isBar (pattern, index))
            return false;

        // Must come before the erase: afterwards the index names the following bar, or none.
        const auto range = rangeOf (pattern, index);
        bars.erase (bars.begin() + index);

        for (auto& lane : pattern.lanes)
        {
            if (lane == nullptr)
                continue;

            // The lane still holds its pulses for the old bars, so the old range finds the right
            // ones.
            const auto found = lane->pulses.getIndexRange (range);

            // erase stops before its second argument: first 4 and last 7 become erase (4, 8), four
            // pulses.
            if (found.first < (int) lane->pulses.size())
                lane->pulses.erase (found.first, found.last + 1);

            // Comes after the erase, so the lane is fitted without the removed bar's pulses; the
            // other way round they would still be counted in.
            lane->setBars (bars);
        }

        notifyBars (pattern);
        return true;
    }

    bool paste (EventsContainer& pattern, int index)
    {
        const auto clipboard = Singleton::get<BarClipboard>();

        // pasteBar has checked the clipboard already, but this runs later, when the bar may be
        // gone too.
        if (isEmptyValue (clipboard.bar) || ! isBar (pattern, index))
            return false;

        const auto before = describeBar (pattern, index);
        auto& bars = pattern.time.bars;
        // This is the range under the old signature, which stays in the pattern until all lanes
        // are done.
        const auto range = rangeOf (pattern, index);

        Bar pasted;
        {
            Json::Loader loader ({}, clipboard.bar);
            pasted.reflect (loader);
        }

        for (size_t k = 0; k < pattern.lanes.size(); ++k)
        {
            auto& lane = pattern.lanes[k];

            if (lane == nullptr)
                continue;

            auto& pulses = lane->pulses;
            const auto found = pulses.getIndexRange (range);
            const auto first = std::min (found.first, (int) pulses.size());
            // Counts the lane's pulses in the bar, both ends included: 4 to 7 gives 4. When the
            // range starts past the last pulse the count is 0, and pulses are added at the end.
            auto count = first < (int) pulses.size() ? found.last - first + 1 : 0;

            // A lane beyond the clipboard's lanes skips this and keeps its own pulses, which are
            // then only brought to the right number.
            if (k < clipboard.lanes.size())
            {
                auto copied = readPulses (clipboard.lanes[k]);
                pulses.erase (first, first + count);

                for (size_t j = 0; j < copied.size(); ++j)
                    pulses.insertEmpty ((size_t) first + j) = std::move (copied[j]);

                // From here on, count describes the pasted pulses. With first at 8 and a signature
                // of 3 counts, 5 pulses lose 11 and 12, while 2 pulses gain one new one at 10.
                count = (int) copied.size();
            }

            // Every lane's share of the bar becomes one pulse per count of the pasted signature,
            // whatever the clipboard held for it (or did not hold).
            if (count > pasted.num)
                pulses.erase (first + pasted.num, first + count);
            else if (count < pasted.num)
                pulses.insertNew (first + count, pasted.num - count);

            // Pasted, kept and new pulses alike get the length of one count, in fixed mode, so
            // lengths from the old signature do not remain.
            for (int i = first; i < first + pasted.num && i < (int) pulses.size(); ++i)
            {
                if (auto& pulse = pulses[(size_t) i])
                {
                    pulse->duration.duration = pasted.getPulseLength();
                    pulse->duration.mode = Duration::fixedMode;
                }
            }

            lane->broadcaster.broadcast();
        }

        // Replaced before the broadcasts, so listeners find the new signature together with the
        // new pulses.
        bars[(size_t) index] = pasted;
        pattern.time.signatureChanged.broadcast();
        notifyBars (pattern);
        // Pasting a bar onto an identical one returns false, even though the pulses were rebuilt.
        return describeBar (pattern, index) != before;
    }

    /** Posts `body` for the pattern and bar as the step `name`; the body runs only while the
        pattern still exists. */
    void post (EventsContainer& pattern, int index, Ref<juce::Component> anchor, const juce::String& name,
               bool (*body) (EventsContainer&, int))
    {
        // Holds the pattern through Watched and not by reference, because it may be destroyed
        // before the body runs. A destroyed pattern counts as no change.
        performEdit (anchor, name, [watched = Watched<EventsContainer> (pattern), index, body] {
            auto* alive = watched.get();
            return alive != nullptr && body (*alive, index);
        });
    }
} // namespace

void createBar (EventsContainer& pattern, Ref<juce::Component> anchor)
{
    // The index 0 is a filler that the lambda ignores; appendBar works out the place itself.
    post (pattern, 0, anchor, "Add Bar", [] (EventsContainer& p, int) { return appendBar (p); });
}

void insertBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    post (pattern, index, anchor, "Insert Bar", insertAfter);
}

void duplicateBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    post (pattern, index, anchor, "Duplicate Bar", duplicate);
}

void clearBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    post (pattern, index, anchor, "Clear Bar", clear);
}

void deleteBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    // Stops before anything is posted. remove tests the same again, since the number of bars can
    // change in between.
    if (pattern.time.bars.size() < 2)
        return;

    post (pattern, index, anchor, "Delete Bar", remove);
}

void pasteBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    if (isEmptyValue (Singleton::get<BarClipboard>().bar))
        return;

    post (pattern, index, anchor, "Paste Bar", paste);
}

void copyBar (const EventsContainer& pattern, int index)
{
    pattern.copyBar (index);
}

juce::PopupMenu getBarPopup (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    const Watched<EventsContainer> watched (pattern);
    // Wraps the edits that share one signature into menu callbacks. The pattern is looked up when
    // the entry is chosen, as the menu can stay open longer than the pattern lives.
    const auto onPattern = [watched, index, anchor] (void (*action) (EventsContainer&, int, Ref<juce::Component>)) {
        return CallbackFunc { [watched, index, anchor, action] {
            if (auto* alive = watched.get())
                action (*alive, index, anchor);
        } };
    };

    juce::PopupMenu menu;
    // Copy takes no anchor, and Append further down takes no index, so these two cannot use
    // onPattern and check the pattern themselves.
    DropDownMenu::addItem (menu, "Copy", CallbackFunc { [watched, index] {
                               if (auto* alive = watched.get())
                                   copyBar (*alive, index);
                           } },
                           "C");
    DropDownMenu::addItem (menu, "Paste", onPattern (pasteBar), "V");
    DropDownMenu::addItem (menu, "Clear", onPattern (clearBar), "Shift");
    DropDownMenu::addItem (menu, "Duplicate", onPattern (duplicateBar));
    DropDownMenu::addItem (menu, "Delete", onPattern (deleteBar));
    DropDownMenu::addItem (menu, "Insert Here", onPattern (insertBar));
    DropDownMenu::addItem (menu, "Append", CallbackFunc { [watched, anchor] {
                               if (auto* alive = watched.get())
                                   createBar (*alive, anchor);
                           } });
    return menu;
}

void barMouseDown (const juce::ModifierKeys& mods, EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    // The right button is tested before Shift, so a right click with Shift held opens the menu and
    // does not clear the bar.
    if (mods.isRightButtonDown())
    {
        DropDownMenu::show (anchor, getBarPopup (pattern, index, anchor), {});
        return;
    }

    if (mods.isShiftDown())
    {
        clearBar (pattern, index, anchor);
        return;
    }

    // Both the modifiers of the event and those held right now must be free, so a shortcut such as
    // Ctrl+C does not count as a held C.
    const auto held = Keyboard::getCurrentModifiers();
    const auto plain = ! (mods.isCtrlDown() || mods.isAltDown() || held.isShiftDown() || held.isCtrlDown() || held.isAltDown());

    if (! plain)
        return;

    // With both keys held, C wins and nothing is pasted.
    if (Keyboard::isKeyCurrentlyDown ('c'))
        copyBar (pattern, index);
    else if (Keyboard::isKeyCurrentlyDown ('v'))
        pasteBar (pattern, index, anchor);
}

void getBarPopup (const juce::ModifierKeys& mods, EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    barMouseDown (mods, pattern, index, anchor);
}
} // namespace Kelvra::GUI::Plugins::Taktiva::BarHelpers
