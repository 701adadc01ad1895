#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"

#include <memory>
#include <utility>
#include <vector>

namespace Kelvra::Events
{
/** Keeps one extra reference to every object shared with the audio thread, so that the last
    release, and the object's destruction, always happen on the message thread: a sweep every
    50 ms (every fifth 10 ms period of the shared timer: a slower tick stands for several) frees
    the objects nobody else refers to any more. */
class GarbageCollector
{
public:
    GarbageCollector();
    ~GarbageCollector();

    static constexpr int sweepPeriodMs = 50;
    static constexpr int sweepPeriodTicks = sweepPeriodMs / SharedTimer::periodMs;

    /** Any thread but the audio thread: keeps a reference to `object` until nothing else holds one. */
    template <typename T>
    void add (const std::shared_ptr<T>& object)
    {
        if (object == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        holders.push_back (object);
    }

    /** Message thread: frees every object whose only reference is the collector's. */
    void sweep();

    /** The number of objects held now. */
    int getNumHeld() const;

private:
    mutable juce::CriticalSection lock;
    /** The collector's own references, side by side: a sweep reads only their counts. */
    std::vector<std::shared_ptr<const void>> holders;
    int ticksSinceSweep = 0;
    Listener timer; // the sweeps, on every fifth tick of the shared timer

    JUCE_DECLARE_NON_COPYABLE (GarbageCollector)
};

/** Any thread but the audio thread: makes a shared object and hands it to the collector. */
template <typename T, typename... Args>
std::shared_ptr<T> makeCollected (Args&&... args)
{
    auto object = std::make_shared<T> (std::forward<Args> (args)...);
    Singleton::get<GarbageCollector>().add (object);
    return object;
}
} // namespace Kelvra::Events
