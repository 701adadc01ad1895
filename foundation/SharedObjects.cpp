/*
 * Numbers shared objects for stored data and turns those numbers back into full copies. A Scope
 * puts its List in a thread-local slot, where current finds it for code that stores data.
 * expandReferences later walks the JSON and swaps references for what each entry's writer
 * produces.
 */
#include "foundation/SharedObjects.h"

#include "foundation/JsonReflector.h"

namespace Kelvra::SharedObjects
{
namespace
{
    // Reflect operations run on the message thread; a scope opened on another thread (a test's,
    // a host's) is seen only there.
    thread_local Scope* innermost = nullptr;
} // namespace

int List::add (std::shared_ptr<void> object, const std::type_info& type, WriteFunc writeInFull)
{
    // Objects are matched by address; a repeated one keeps its first number, type and writer.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].object == object)
            return (int) i;

    objects.push_back ({ std::move (object), &type, std::move (writeInFull) });
    return (int) objects.size() - 1;
}

void List::expandReferences (nlohmann::json& document, Reflector::Context context) const
{
    if (document.is_array())
    {
        for (auto& element : document)
            expandReferences (element, context);

        return;
    }

    if (! document.is_object())
        return;

    if (document.size() == 1)
    {
        const auto found = document.find (referenceKey);

        if (found != document.end() && found->is_number_integer())
        {
            const auto number = found->get<int64_t>();

            if (number >= 0 && number < (int64_t) objects.size() && objects[(size_t) number].writeInFull)
            {
                Json::Saver saver (context, "");
                objects[(size_t) number].writeInFull (saver);
                // `number` was copied out earlier because this reset destroys the member that
                // `found` points to.
                document = nlohmann::json();
                saver.write (document);
            }

            // Unknown numbers stay as they are, and newly written content is not searched for
            // further references.
            return;
        }
    }

    for (auto& member : document.items())
        expandReferences (member.value(), context);
}

Scope::Scope (List& listToUse) : list (listToUse), outer (innermost)
{
    innermost = this;
}

Scope::~Scope()
{
    // Scopes must close in reverse order: with A then B open, closing B brings back A.
    innermost = outer;
}

List* Scope::current() noexcept
{
    return innermost != nullptr ? &innermost->list : nullptr;
}
} // namespace Kelvra::SharedObjects
