#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Ref.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

// The named edit steps of the bar, pattern and lane actions. A click posts its edit and returns;
// the edit runs once the mouse event has been handled (so it may delete the button that asked
// for it) and becomes one undo step under its action's name, unless it changed nothing. Message
// thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** An edit run later; it answers whether it changed the model. */
using EditFunc = std::function<bool()>;

/** Message thread: finds the undo holder and the update container above `anchor` now, and posts
    `edit`. When it runs and reports a change, the whole state is recorded as one undo step named
    `name` and the container announces the change; an edit that changed nothing records nothing
    and announces nothing. A holder or container destroyed meanwhile is not used. The edit finds
    its model objects again itself (see Watched). */
void performEdit (Ref<juce::Component> anchor, const juce::String& name, EditFunc edit);

/** Whether a clipboard value holds nothing: null, an empty array or an empty object. */
inline bool isEmptyValue (const nlohmann::json& value)
{
    return value.is_null() || ((value.is_array() || value.is_object()) && value.empty());
}

/** A model object held by a posted edit (a modifier, or the pattern list: anything with a
    broadcaster), which tells whether the object still exists when the edit runs. Copies share
    one watch. Message thread. */
template <typename T>
class Watched
{
public:
    explicit Watched (T& object) : pointer (&object)
    {
        // A destroyed broadcaster makes its listeners inert, dropping their callbacks: this one's
        // callback holds the only owner of the token, so the token goes with the object.
        auto token = std::make_shared<char>();
        alive = token;
        listener = std::make_shared<Events::Listener> (object, CallbackFunc { [token] { juce::ignoreUnused (token); } }, false);
    }

    /** The object, or nullptr once it was destroyed. */
    T* get() const noexcept { return alive.expired() ? nullptr : pointer; }

private:
    T* pointer;
    std::weak_ptr<char> alive;
    std::shared_ptr<Events::Listener> listener;
};
} // namespace Kelvra::GUI::Plugins::Taktiva
