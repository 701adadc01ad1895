#pragma once

#include "foundation/Callbacks.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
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

/** The one timer on the message thread that drives every polling listener. Get it with
    Kelvra::Singleton::get<SharedTimer>().

    It ticks every 10 ms. While nothing moves it slows down (each wake of the message thread costs
    tens of microseconds on some systems), to the slowest pace every `RestGate` allows once nothing
    woke it for `quietTicksBeforeResting` ticks in a row, provided at least one gate exists and no
    job of the worker pool is waiting or running: a tick every 200 ms (`Pace::rest`: the processor
    with no editor open). Anything the message thread sees (`wake`: a listener that finds a change,
    a broadcast, a new listener on the timer, a job posted to the pool) brings the 10 ms ticks back
    at once; another thread asks for them with `wakeFromAnyThread` (an atomic flag, never a lock
    or a system call), and a gate that asks for a faster pace is heard, at the next tick, so either
    takes one resting tick at most. Listeners that count time in ticks count `getPeriodsThisTick()`
    periods of 10 ms for each tick. */
class SharedTimer : private juce::Timer
{
public:
    SharedTimer();
    ~SharedTimer() override;

    Broadcaster broadcaster;

    /** How often it ticks: every `periodMs` or, resting, every `restingPeriodMs`. */
    enum class Pace
    {
        fast,
        rest
    };

    static constexpr int periodMs = 10;
    static constexpr int restingPeriodMs = 200;
    static constexpr int restingPeriods = restingPeriodMs / periodMs;
    /** The 10 ms ticks in a row that find nothing moving before the timer slows down. */
    static constexpr int quietTicksBeforeResting = 50;

    /** Message thread: how many 10 ms periods the tick being broadcast stands for (1 or
        `restingPeriods`); outside a tick, what the last tick stood for. */
    int getPeriodsThisTick() const noexcept { return periodsThisTick; }

    /** Message thread: how often the timer ticks now. */
    Pace getPace() const noexcept { return pace; }
    /** Message thread: whether the timer ticks every `restingPeriodMs` now. */
    bool isResting() const noexcept { return pace == Pace::rest; }

    /** Message thread: something moved. The timer ticks every 10 ms again (the next tick within
        10 ms) and stays so for at least `quietTicksBeforeResting` ticks. */
    void wake();

    /** Any thread, the audio thread included (one atomic store, or `wake` on the message thread):
        the timer ticks every 10 ms again from its next tick on. Does nothing before the timer
        exists. */
    static void wakeFromAnyThread() noexcept;

    /** While it exists the timer ticks no slower than the pace `slowestPace` allows (called on
        the message thread at every tick, so it reads only what other threads publish through
        atomics). Made and destroyed on the message thread. */
    class RestGate
    {
    public:
        explicit RestGate (std::function<Pace()> slowestPace);
        ~RestGate();

    private:
        friend class SharedTimer;
        std::function<Pace()> slowestPace;

        JUCE_DECLARE_NON_COPYABLE (RestGate)
    };

private:
    void timerCallback() override;
    void tick();
    void setPace (Pace newPace);
    /** The slowest pace every gate allows (fast without a gate or while a pool job waits or runs). */
    Pace slowestAllowedPace() const;

    std::vector<RestGate*> gates;
    int quietTicks = 0;
    int periodsThisTick = 1;
    Pace pace = Pace::fast;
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
