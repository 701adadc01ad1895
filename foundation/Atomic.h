#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"

#include <atomic>
#include <functional>
#include <utility>

namespace Kelvra
{
/** A value shared between the audio thread and the interface; every access is one atomic
    operation. */
template <typename T>
class Atomic
{
public:
    using ValueType = T;

    Atomic() = default;
    Atomic (T initial) : value (initial) {} // NOLINT: implicit like the value it holds

    /** Any thread. */
    T get() const noexcept { return value.load (std::memory_order_acquire); }
    /** Any thread. */
    void set (T newValue) noexcept { value.store (newValue, std::memory_order_release); }
    /** Any thread: stores `newValue` and returns the value it replaced. */
    T exchange (T newValue) noexcept { return value.exchange (newValue, std::memory_order_acq_rel); }

    operator T() const noexcept { return get(); } // NOLINT
    Atomic& operator= (T newValue) noexcept
    {
        set (newValue);
        return *this;
    }

    std::atomic<T> value { T {} };

    Atomic (const Atomic&) = delete;
    Atomic& operator= (const Atomic&) = delete;
};

/** An atomic value that can be copied (the copy reads the source once). */
template <typename T>
class CopyableAtomic : public Atomic<T>
{
public:
    CopyableAtomic() = default;
    CopyableAtomic (T initial) : Atomic<T> (initial) {} // NOLINT
    CopyableAtomic (const CopyableAtomic& other) : Atomic<T> (other.get()) {}
    CopyableAtomic& operator= (const CopyableAtomic& other)
    {
        this->set (other.get());
        return *this;
    }
    CopyableAtomic& operator= (T newValue) noexcept
    {
        this->set (newValue);
        return *this;
    }
};

/** Watches an atomic by polling it on the shared timer (message thread) and calls back when the
    value seen at a tick differs from the last one reported. Values written and overwritten
    between two ticks are not reported. */
template <typename T>
class AtomicListener
{
public:
    /** Message thread. The atomic must outlive the listener. */
    template <typename AtomicType, typename Lambda>
    AtomicListener (const AtomicType& atomic, Lambda&& cb, bool callNow)
        : callback (std::forward<Lambda> (cb)),
          listener (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { tick(); } }, false)
    {
        kept = static_cast<T> (atomic.get());

        if (callNow)
            callback();

        check = [this, &atomic] {
            const auto now = static_cast<T> (atomic.get());

            if (now == kept)
                return;

            kept = now;
            Events::SharedTimer::wakeFromAnyThread();
            callback();
        };
    }

    /** The value last reported. */
    T getValue() const { return kept; }

private:
    void tick()
    {
        if (check)
            check();
    }

    CallbackFunc callback;
    std::function<void()> check;
    T kept {};
    Events::Listener listener; // destroyed first: no tick reaches a half-destroyed listener

    JUCE_DECLARE_NON_COPYABLE (AtomicListener)
};

template <typename T, typename Lambda>
AtomicListener (const Atomic<T>&, Lambda&&, bool) -> AtomicListener<T>;
template <typename T, typename Lambda>
AtomicListener (const CopyableAtomic<T>&, Lambda&&, bool) -> AtomicListener<T>;
} // namespace Kelvra
