#include "foundation/GarbageCollector.h"

namespace Kelvra::Events
{
GarbageCollector::GarbageCollector()
    : thread (CallbackFunc { [this] { sweep(); } }, false)
{
    thread.startTimer (sweepPeriodMs);
}

GarbageCollector::~GarbageCollector()
{
    std::vector<std::unique_ptr<RefCountBase>> all;
    {
        const juce::ScopedLock sl (lock);
        all.swap (holders);
    }
    all.clear();
    thread.stopTimer();
}

void GarbageCollector::sweep()
{
    std::vector<std::unique_ptr<RefCountBase>> released;
    {
        const juce::ScopedLock sl (lock);
        std::vector<std::unique_ptr<RefCountBase>> kept;
        kept.reserve (holders.size());

        for (auto& holder : holders)
            (holder->getReferenceCount() < 2 ? released : kept).push_back (std::move (holder));

        holders.swap (kept);
    }

    // Destroyed outside the lock: a destructor may hand new objects to the collector.
    released.clear();
}

int GarbageCollector::getNumHeld() const
{
    const juce::ScopedLock sl (lock);
    return (int) holders.size();
}
} // namespace Kelvra::Events
