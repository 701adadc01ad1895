#include "foundation/Threads.h"

#include "foundation/Singleton.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace Kelvra::Threads
{
bool isMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

CallbackFunc getAsyncCallback (const CallbackFunc& callback)
{
    return CallbackFunc { [callback] { juce::MessageManager::callAsync (callback.toFunction()); } };
}

void callOnMessageThread (const CallbackFunc& callback)
{
    if (isMessageThread())
        callback();
    else
        juce::MessageManager::callAsync (callback.toFunction());
}

void callOnMessageThreadAndBlock (const CallbackFunc& callback)
{
    if (isMessageThread())
    {
        callback();
        return;
    }

    // The waiting state is shared, so the message thread may finish signalling after we return.
    struct Wait
    {
        std::atomic<bool> waiting { true };
        juce::WaitableEvent done;
    };

    auto wait = std::make_shared<Wait>();
    callOnMessageThread (CallbackFunc { [&callback, wait] {
        callback();
        wait->waiting.store (false);
        wait->done.signal();
    } });

    while (wait->waiting.load())
        wait->done.wait (100);
}

void callOnThreadPool (const CallbackFunc& callback)
{
    Singleton::get<juce::ThreadPool>().addJob (callback.toFunction());
}
} // namespace Kelvra::Threads
