#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Dimensions.h"
#include "foundation/Singleton.h"

#include <functional>
#include <memory>

namespace Kelvra::Events
{
namespace ValueListenerDetails
{
    /** What owners hold value listeners by. */
    struct Base
    {
        virtual ~Base() = default;
    };

    /** Watches a value written on the message thread; calls back once at construction and then on
        every shared-timer tick at which the value differs from the one last reported. Values
        compare with ==. */
    template <typename T>
    class Listener : public Base
    {
    public:
        /** Message thread. `watched` must outlive the listener. */
        Listener (const T& watchedValue, const CallbackFunc& cb)
            : watched (&watchedValue),
              callback (cb),
              listener (Singleton::get<SharedTimer>(), CallbackFunc { [this] { tick(); } }, false),
              kept (watchedValue)
        {
            callback();
        }

    private:
        void tick()
        {
            if (*watched == kept)
                return;

            kept = *watched;
            SharedTimer::wakeFromAnyThread();
            callback();
        }

        const T* watched;
        CallbackFunc callback;
        Events::Listener listener;
        T kept;
    };
} // namespace ValueListenerDetails

/** Message thread: a value listener held through its base, as owners keep them. */
template <typename T>
std::unique_ptr<ValueListenerDetails::Base> makeValueListener (const T& watched, const CallbackFunc& callback)
{
    return std::make_unique<ValueListenerDetails::Listener<T>> (watched, callback);
}

/** Watches the number of elements of a container on the shared timer; calls back when the count
    seen at a tick differs from the last one. */
class SizeListener
{
public:
    /** Message thread. The container must outlive the listener. */
    template <typename Container, typename Lambda>
    SizeListener (Container& container, Lambda&& cb, bool callNow)
        : callback (std::forward<Lambda> (cb)),
          timer (Singleton::get<SharedTimer>(), CallbackFunc { [this] { tick(); } }, false)
    {
        getSize = [&container] { return static_cast<int> (container.size()); };
        keptSize = getSize();

        if (callNow)
            callback();
    }

private:
    void tick()
    {
        if (! getSize || getSize() == keptSize)
            return;

        keptSize = getSize();
        SharedTimer::wakeFromAnyThread();
        callback();
    }

    CallbackFunc callback;
    int keptSize = 0;
    std::function<int()> getSize;
    Listener timer;

    JUCE_DECLARE_NON_COPYABLE (SizeListener)
};
} // namespace Kelvra::Events
