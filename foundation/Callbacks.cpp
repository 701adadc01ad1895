/*
 * Captures both callbacks in one lambda, copying the first and moving the second in.
 */
#include "foundation/Callbacks.h"

namespace Kelvra
{
CallbackFunc chainFunctions (const CallbackFunc& first, CallbackFunc&& second)
{
    return CallbackFunc { [a = first, b = std::move (second)] {
        a();
        b();
    } };
}
} // namespace Kelvra
