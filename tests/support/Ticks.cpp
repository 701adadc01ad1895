#include "support/TestSupport.h"

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"

namespace Kelvra::Testing
{
void pumpTicks (int ticks)
{
    int seen = 0;
    Events::Listener counter (Singleton::get<Events::SharedTimer>(), CallbackFunc { [&seen] { ++seen; } }, false);

    if (! pumpUntil ([&] { return seen >= ticks; }, 60000))
        ADD_FAILURE() << "the shared timer did not tick " << ticks << " times within a minute";
}
} // namespace Kelvra::Testing
