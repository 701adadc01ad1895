#include "gui/editor/OutOfDate.h"

#include "foundation/UpdateCheck.h"
#include "gui/editor/LinksManager.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
OutOfDate::OutOfDate (Links::Manager&)
{
}

OutOfDate::~OutOfDate() = default;

void OutOfDate::resized()
{
}

void OutOfDate::refresh (OptionalComp& holder)
{
    if (Singleton::get<Versions::Server>().shouldOfferUpdate())
        holder.setComp (std::make_unique<OutOfDate> (Singleton::get<LinksManager>()));
    else if (holder.getComp() != nullptr)
        holder.setComp (nullptr);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
