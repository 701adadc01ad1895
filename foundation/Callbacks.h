#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace Kelvra
{
/** The parameterless callback passed wherever a component, timer or action calls back.
    A default-constructed callback does nothing, so it can always be called. */
struct CallbackFunc
{
    std::function<void()> func = [] {};

    CallbackFunc() = default;

    template <typename Fn,
              typename = std::enable_if_t<! std::is_same_v<std::decay_t<Fn>, CallbackFunc>
                                          && std::is_invocable_v<Fn&>>>
    CallbackFunc (Fn&& fn) // NOLINT: implicit on purpose, lambdas pass as callbacks
        : func (std::forward<Fn> (fn))
    {
    }

    /** Calls the stored function (any thread that owns the callback). */
    void operator()() const { func(); }

    /** The callback as a plain function object holding a copy of it. */
    std::function<void()> toFunction() const { return func; }
};

/** A callback that calls `first` and then `second`. */
CallbackFunc chainFunctions (const CallbackFunc& first, CallbackFunc&& second);
} // namespace Kelvra
