/*
 * Carries out the pattern menu's commands on the pattern list. An undoable edit first checks
 * cheaply whether it could do anything, then hands a body to performEdit, mostly through post,
 * which remembers the pattern itself and looks its index up again when the body runs. The bodies
 * repeat the size or clipboard check because the state may have changed in between, and they
 * answer whether they changed anything. Copy, select and rename work at once, outside any undo
 * step.
 */
#include "gui/editor/PatternHelpers.h"

#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "gui/editor/EditStep.h"
#include "gui/kit/DropDownMenu.h"

namespace Kelvra::GUI::Plugins::Taktiva::PatternHelpers
{
namespace
{
    using Sequencer::Modifiers::LoopFitter;

    // Gives null for an index outside the list, so callers test one pointer instead of a range.
    LoopFitter* patternAt (Patterns& patterns, int index)
    {
        return index >= 0 && index < patterns.getNumPatterns() ? patterns.patterns[(size_t) index].get() : nullptr;
    }

    // Compares addresses, not content: a duplicate with the same name and steps is still a
    // different pattern. Gives -1 once the pattern has left the list.
    int indexOf (const Patterns& patterns, const LoopFitter* pattern)
    {
        for (int i = 0; i < patterns.getNumPatterns(); ++i)
            if (patterns.patterns[(size_t) i].get() == pattern)
                return i;

        return -1;
    }

    // The JSON form serves two purposes: carrying content from one pattern to another, and letting
    // pasteInto compare a pattern before and after.
    nlohmann::json writePattern (LoopFitter& pattern)
    {
        Json::Saver saver ({}, "");
        pattern.reflectNamed (saver);
        nlohmann::json value;
        saver.write (value);
        return value;
    }

    void readPattern (LoopFitter& pattern, const nlohmann::json& value)
    {
        Json::Loader loader ({}, value);
        pattern.reflectNamed (loader);
    }

    //==============================================================================
    bool remove (Patterns& patterns, int index)
    {
        if (patterns.getNumPatterns() < 2)
            return false;

        // Read before the erase, because it is compared with the index the removed pattern had.
        // With A, B, C and B current, removing index 1 requests slot 0, which is A. Removing A at
        // index 0 while it is current requests nothing, and B then stands at index 0.
        const auto current = patterns.getCurrentSlot();
        patterns.patterns.erase (patterns.patterns.begin() + index);
        // Announced after the list itself has changed, with the position and the direction of the
        // shift: -1 for a removal, +1 in duplicateAt.
        patterns.patternsMoved (index, -1);

        // A pattern that plays after the one removed goes on playing from its new place (the
        // audio thread follows it); when the one removed played, the one before it takes over.
        if (current > 0 && current == index)
            patterns.selectSlot (current - 1);

        patterns.broadcaster.broadcast();
        return true;
    }

    bool insertAfter (Patterns& patterns, int index)
    {
        if (patterns.getNumPatterns() >= Patterns::maxPatterns)
            return false;

        // The argument is the new pattern's own position. For append on a list of five, index is 4
        // and the new pattern goes to 5, the end.
        patterns.insertPattern (index + 1);
        return true;
    }

    bool duplicateAt (Patterns& patterns, int index)
    {
        if (patterns.getNumPatterns() >= Patterns::maxPatterns)
            return false;

        // Refers to the pattern, not to its place in the list. The list holds pointers, so
        // inserting the copy shifts the pointers and leaves this reference valid.
        auto& original = *patterns.patterns[(size_t) index];
        auto& copy = LoopFitter::createInto (patterns.patterns.insertEmpty ((size_t) index + 1));
        patterns.patternsMoved (index + 1, 1);

        // An original that writes nothing leaves the copy as createInto made it.
        if (const auto value = writePattern (original); ! isEmptyValue (value))
            readPattern (copy, value);

        patterns.broadcaster.broadcast();
        return true;
    }

    bool pasteInto (Patterns& patterns, int index)
    {
        const auto clipboard = Singleton::get<nlohmann::json>();

        if (isEmptyValue (clipboard))
            return false;

        auto& pattern = *patterns.patterns[(size_t) index];
        // Kept so that the last line can tell a real change from none: pasting a pattern onto an
        // equal one answers false, and no undo step is recorded.
        const auto before = writePattern (pattern);
        readPattern (pattern, clipboard);

        // The list and the right-side menu show the pattern's new name.
        patterns.broadcaster.broadcast();
        return writePattern (pattern) != before;
    }

    /** Posts `body` as the step `name` for pattern `index`, which the body gets at the index it
        has when it runs; nothing when there is no such pattern, then or when the body runs. */
    void post (Patterns& patterns, int index, Ref<juce::Component> anchor, const juce::String& name,
               bool (*body) (Patterns&, int))
    {
        // Resolved to a pattern right away, since by the time the step runs the same index may
        // belong to another one.
        auto* pattern = patternAt (patterns, index);

        if (pattern == nullptr)
            return;

        // Captures watched handles instead of references, as the list or the pattern may be
        // destroyed before the step runs. If a delete is posted for index 3 and the pattern at 1
        // goes first, the body gets 2; if the target itself has gone, the index is -1 and the step
        // answers false.
        performEdit (anchor, name, [list = Watched<Patterns> (patterns), target = Watched<LoopFitter> (*pattern), body] {
            auto* alive = list.get();
            const auto now = alive != nullptr && target.get() != nullptr ? indexOf (*alive, target.get()) : -1;
            return now >= 0 && body (*alive, now);
        });
    }
} // namespace

void deletePattern (Patterns& patterns, int index, Ref<juce::Component> anchor)
{
    // Refusing here avoids posting a step that remove would turn down anyway.
    if (patterns.getNumPatterns() < 2)
        return;

    post (patterns, index, anchor, "Delete Pattern", remove);
}

void insert (Patterns& patterns, int index, Ref<juce::Component> anchor)
{
    if (patterns.getNumPatterns() >= Patterns::maxPatterns)
        return;

    post (patterns, index, anchor, "Insert Pattern", insertAfter);
}

void append (Patterns& patterns, Ref<juce::Component> anchor)
{
    if (patterns.getNumPatterns() >= Patterns::maxPatterns)
        return;

    // Does not go through post, because it is tied to the end of the list and not to one pattern.
    // The last index is read when the step runs, so patterns added or removed meanwhile are taken
    // into account.
    performEdit (anchor, "Add Pattern", [list = Watched<Patterns> (patterns)] {
        auto* alive = list.get();
        return alive != nullptr && alive->getNumPatterns() > 0 && insertAfter (*alive, alive->getNumPatterns() - 1);
    });
}

void duplicate (Patterns& patterns, int index, Ref<juce::Component> anchor)
{
    if (patterns.getNumPatterns() >= Patterns::maxPatterns)
        return;

    post (patterns, index, anchor, "Duplicate Pattern", duplicateAt);
}

void paste (Patterns& patterns, int index, Ref<juce::Component> anchor)
{
    // Only emptiness is tested here. The body reads the clipboard again, so what gets pasted is
    // its content when the step runs.
    if (isEmptyValue (Singleton::get<nlohmann::json>()))
        return;

    post (patterns, index, anchor, "Paste Pattern", pasteInto);
}

void copy (Patterns& patterns, int index)
{
    Patterns::copyToClipboard (patterns.patterns, index);
}

void select (Patterns& patterns, int index)
{
    if (index < 0 || index >= patterns.getNumPatterns())
        return;

    // Without a running audio thread (no audio device) nothing would take the request.
    if (patterns.live->isAudioRunning())
        patterns.selectSlot (index);
    else
        patterns.makeCurrentNow (index);
}

bool rename (Patterns& patterns, int index, const juce::String& name)
{
    auto* pattern = patternAt (patterns, index);
    const auto trimmed = name.trim();

    // The comparison uses the trimmed name, so typing " Fill " for a pattern called "Fill" counts
    // as no change and no broadcast is posted.
    if (pattern == nullptr || trimmed.isEmpty() || trimmed == pattern->name)
        return false;

    pattern->name = trimmed;
    juce::MessageManager::callAsync ([list = Watched<Patterns> (patterns)] {
        if (auto* alive = list.get())
            alive->broadcaster.broadcast();
    });
    return true;
}

// Inside this function, rename is the caller's callback and hides the function of the same name.
juce::PopupMenu getPopup (Patterns& patterns, int index, Ref<juce::Component> anchor, const CallbackFunc& rename)
{
    const Watched<Patterns> watched (patterns);
    // Turns an edit taking list, index and anchor into a menu callback that checks the list is
    // still alive. Copy takes no anchor, so it has a lambda of its own below.
    const auto onList = [watched, index, anchor] (void (*action) (Patterns&, int, Ref<juce::Component>)) {
        return CallbackFunc { [watched, index, anchor, action] {
            if (auto* alive = watched.get())
                action (*alive, index, anchor);
        } };
    };

    juce::PopupMenu menu;
    juce::PopupMenu::Item exportHint ("Export MIDI");
    // JUCE reports 0 for a menu dismissed without a choice, so an item needs some other ID even
    // when it cannot be chosen.
    exportHint.itemID = -1;
    exportHint.isEnabled = false;
    exportHint.shortcutKeyDescription = "Shift + DRAG";
    menu.addItem (exportHint);
    menu.addSeparator();

    DropDownMenu::addItem (menu, "Rename", rename);
    DropDownMenu::addItem (menu, "Copy", CallbackFunc { [watched, index] {
                               if (auto* alive = watched.get())
                                   copy (*alive, index);
                           } },
                           "C");
    DropDownMenu::addItem (menu, "Paste", onList (paste), "V");
    DropDownMenu::addItem (menu, "Insert", onList (insert));
    DropDownMenu::addItem (menu, "Delete", onList (deletePattern));
    DropDownMenu::addItem (menu, "Duplicate", onList (duplicate));
    return menu;
}
} // namespace Kelvra::GUI::Plugins::Taktiva::PatternHelpers
