#pragma once

#include "foundation/Callbacks.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <type_traits>
#include <vector>

namespace Kelvra::Events
{
struct Listener;
class Broadcaster;

namespace Detail
{
    template <typename Owner>
    Broadcaster& broadcasterOf (Owner& owner)
    {
        if constexpr (std::is_base_of_v<Broadcaster, std::remove_cv_t<Owner>>)
            return owner;
        else
            return owner.broadcaster;
    }
} // namespace Detail

/** A list of listeners that a change notifies. Listeners may be added and removed at any time,
    also from inside a callback of this broadcaster; either side may be destroyed first. */
class Broadcaster
{
public:
    Broadcaster() = default;
    ~Broadcaster();

    /** Any thread: subscribes `listener`; it is attached at the start of the next broadcast. */
    void add (Listener& listener);

    /** Message thread: calls every attached listener's callback once, in order of attachment. */
    void broadcast();

    /** Compacts the attached list and attaches the pending listeners (called by broadcast). */
    void applyPending();

    /** The number of listeners attached or waiting to be attached (tests and diagnostics). */
    int getNumListeners() const;

private:
    void detach (Listener& listener);
    void applyPendingLocked();

    mutable juce::CriticalSection lock;
    std::vector<Listener*> attached;
    std::vector<Listener*> pending;
    int walking = 0; // depth of broadcasts walking `attached` right now (guarded by lock)

    JUCE_DECLARE_NON_COPYABLE (Broadcaster)
};

/** A subscription to a broadcaster: a callback and the remover that detaches it. It detaches
    itself when destroyed. */
struct Listener
{
    /** A listener attached to nothing. */
    Listener() = default;

    /** Subscribes to `owner`'s broadcaster (a Broadcaster or a type derived from one, or any
        object with a `broadcaster` member such as the shared timer); with `callNow` the callback runs once at once. */
    template <typename Owner>
    Listener (Owner& owner, const CallbackFunc& cb, bool callNow)
        : callback (cb)
    {
        Detail::broadcasterOf (owner).add (*this);

        if (callNow)
            callback();
    }

    ~Listener();

    CallbackFunc remover;
    CallbackFunc callback;

private:
    friend class Broadcaster;
    friend void clearListener (Listener*& slot);
    Broadcaster* attachedTo = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

/** Makes the listener in `slot` inert (do-nothing remover and callback) and empties the slot. */
void clearListener (Listener*& slot);

/** A polymorphic base holding one broadcaster (the sequencer modifiers derive from it). */
struct HasBroadcaster
{
    virtual ~HasBroadcaster() = default;
    Broadcaster broadcaster;
};

/** The one 10 ms timer on the message thread that drives every polling listener. Get it with
    Kelvra::Singleton::get<SharedTimer>(). */
class SharedTimer : private juce::Timer
{
public:
    SharedTimer();
    ~SharedTimer() override;

    Broadcaster broadcaster;

    static constexpr int periodMs = 10;

private:
    void timerCallback() override;
};

/** A timer that calls its callback on the message thread; its owner starts it with its period. */
class TimerCallback : public juce::Timer
{
public:
    explicit TimerCallback (const CallbackFunc& callback, bool callNow = false);
    ~TimerCallback() override;

    void timerCallback() override;

    CallbackFunc callback;
};

/** Turns any number of update requests between two shared-timer ticks into one callback. */
class UpdateTimer
{
public:
    explicit UpdateTimer (const CallbackFunc& callback);

    /** Any thread: asks for one callback on the next shared-timer tick. */
    void request() { requests.fetch_add (1, std::memory_order_relaxed); }

private:
    void tick();

    std::atomic<int> requests { 0 };
    int handled = 0;
    CallbackFunc callback;
    Listener timer;
};
} // namespace Kelvra::Events
