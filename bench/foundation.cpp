#include <benchmark/benchmark.h>

#include "foundation/Broadcaster.h"
#include "foundation/GarbageCollector.h"

#include <memory>
#include <vector>

using namespace Kelvra;

// One shared-timer tick: a broadcast over many polling listeners that find nothing changed.
static void broadcastToListeners (benchmark::State& state)
{
    Events::Broadcaster broadcaster;
    std::vector<std::unique_ptr<Events::Listener>> listeners;
    int value = 0, kept = 0;

    for (int i = 0; i < state.range (0); ++i)
        listeners.push_back (std::make_unique<Events::Listener> (broadcaster, CallbackFunc { [&] {
            if (value != kept)
                kept = value;
        } }, false));

    for (auto _ : state)
        broadcaster.broadcast();

    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (broadcastToListeners)->Arg (0)->Arg (100)->Arg (2000);

// A sweep of the garbage collector over objects that are all still in use.
static void sweepHeldObjects (benchmark::State& state)
{
    auto& collector = Singleton::get<Events::GarbageCollector>();
    std::vector<std::shared_ptr<int>> objects;

    for (int i = 0; i < state.range (0); ++i)
        objects.push_back (Events::makeCollected<int> (i));

    for (auto _ : state)
        collector.sweep();

    objects.clear();
    collector.sweep();
}
BENCHMARK (sweepHeldObjects)->Arg (100)->Arg (5000);
