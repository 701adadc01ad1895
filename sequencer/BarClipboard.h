#pragma once

#include "foundation/Containers.h"

#include <nlohmann/json.hpp>

namespace Kelvra::Sequencer::Modifiers
{
/** The bar last copied from a pattern, shared by every pattern and editor of the process
    (Kelvra::Singleton::get<BarClipboard>(); empty until the first copy). Message thread only. */
struct BarClipboard
{
    /** The copied bar's time signature as the bar saves itself ("num", "denum"). */
    nlohmann::json bar;
    /** For every lane of the pattern, in lane order: the lane's pulses of the bar as a list of
        saved pulses. */
    Vector<nlohmann::json> lanes;
};
} // namespace Kelvra::Sequencer::Modifiers
