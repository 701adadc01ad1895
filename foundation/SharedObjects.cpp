#include "foundation/SharedObjects.h"

namespace Kelvra::SharedObjects
{
namespace
{
    // Reflect operations run on the message thread; a scope opened on another thread (a test's,
    // a host's) is seen only there.
    thread_local Scope* innermost = nullptr;
} // namespace

int List::add (std::shared_ptr<void> object, const std::type_info& type)
{
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].first == object)
            return (int) i;

    objects.emplace_back (std::move (object), &type);
    return (int) objects.size() - 1;
}

Scope::Scope (List& listToUse) : list (listToUse), outer (innermost)
{
    innermost = this;
}

Scope::~Scope()
{
    innermost = outer;
}

List* Scope::current() noexcept
{
    return innermost != nullptr ? &innermost->list : nullptr;
}
} // namespace Kelvra::SharedObjects
