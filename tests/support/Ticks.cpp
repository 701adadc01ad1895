#include "support/TestSupport.h"

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"

namespace Kelvra::Testing
{
void pumpTicks (int ticks)
{
    // In 10 ms periods: while the timer rests, each of its ticks stands for several.
    int seen = 0;
    auto& timer = Singleton::get<Events::SharedTimer>();
    Events::Listener counter (timer, CallbackFunc { [&seen, &timer] { seen += timer.getPeriodsThisTick(); } }, false);

    if (! pumpUntil ([&] { return seen >= ticks; }, 60000))
        ADD_FAILURE() << "the shared timer did not tick " << ticks << " times within a minute";
}
} // namespace Kelvra::Testing
