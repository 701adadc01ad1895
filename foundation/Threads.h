#pragma once

#include "foundation/Callbacks.h"

namespace Kelvra::Threads
{
/** A callback that, each time it is called from any thread, posts one run of `callback` to the
    message thread and returns at once. */
CallbackFunc getAsyncCallback (const CallbackFunc& callback);

/** Any thread: runs `callback` at once when called on the message thread, otherwise posts it to
    the message thread and returns. Without a message manager a posted callback never runs. */
void callOnMessageThread (const CallbackFunc& callback);

/** Any thread but one that the message thread waits for: runs `callback` on the message thread
    and returns only after it has finished. Needs a running message loop. */
void callOnMessageThreadAndBlock (const CallbackFunc& callback);

/** Any thread: runs `callback` once on the process-wide worker pool. */
void callOnThreadPool (const CallbackFunc& callback);

/** True when a message manager exists and the caller is its thread. */
bool isMessageThread();
} // namespace Kelvra::Threads
