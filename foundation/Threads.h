#pragma once

#include "foundation/Callbacks.h"

#include <memory>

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

/** While it exists, the message thread dispatches nothing (no timer, no posted call): a thread
    that is not the message thread can build or tear down what the message thread's timers and
    callbacks reach without racing them. It waits at most `timeoutMs` for the message thread to
    stop (one that is itself waiting for the caller never would) and then holds nothing; it holds
    nothing either on the message thread or without a message manager. */
class MessageThreadHold
{
public:
    explicit MessageThreadHold (int timeoutMs = 5000);
    ~MessageThreadHold();

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

    /** True while the message thread is held still by this object. */
    bool isHeld() const noexcept { return held; }

private:
    struct Lock;
    std::unique_ptr<Lock> lock;
    bool held = false;
};
} // namespace Kelvra::Threads
