/*
 * Serialises one list entry to JSON and keeps it in a shared value; a bad index or null entry
 * leaves the previous copy.
 */
#include "processor/SequencerState.h"

#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
void Patterns::copyToClipboard (OwnedVector<Sequencer::Modifiers::LoopFitter>& list, int index)
{
    if (index < 0 || index >= (int) list.size() || list[(size_t) index] == nullptr)
        return;

    Json::Saver saver ({}, "");
    list[(size_t) index]->reflectNamed (saver);

    nlohmann::json copied;
    saver.write (copied);
    // Swapped in only once fully written.
    std::swap (Singleton::get<nlohmann::json>(), copied);
}
} // namespace Kelvra::Audio::Plugins::Taktiva
