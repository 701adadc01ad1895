#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Kelvra::SharedObjects
{
/** Objects that stored data refers to by number instead of holding a copy of them: the large,
    immutable sample data of an undo snapshot is kept once, however many snapshots hold it.
    Whoever keeps the data keeps this list with it; loading the data finds each object again by
    its number. Message thread. */
class List : public juce::ReferenceCountedObject
{
public:
    /** Keeps `object` (once, whatever the number of calls) and returns the number to store. */
    int add (std::shared_ptr<void> object, const std::type_info& type);

    /** The object stored as `number` when there is one and it is a T, else null. */
    template <typename T>
    std::shared_ptr<T> find (int64_t number) const
    {
        if (number < 0 || number >= (int64_t) objects.size() || *objects[(size_t) number].second != typeid (T))
            return nullptr;

        return std::static_pointer_cast<T> (objects[(size_t) number].first);
    }

    int size() const noexcept { return (int) objects.size(); }

    using Ptr = juce::ReferenceCountedObjectPtr<List>;

private:
    std::vector<std::pair<std::shared_ptr<void>, const std::type_info*>> objects;
};

/** Message thread: while a scope is open, reflect operations that can store large immutable
    data by reference do so in its list (see List). Scopes nest; the innermost counts. */
class Scope
{
public:
    explicit Scope (List& listToUse);
    ~Scope();

    /** The list of the innermost open scope, or null when none is open. */
    static List* current() noexcept;

private:
    List& list;
    Scope* outer;

    JUCE_DECLARE_NON_COPYABLE (Scope)
};
} // namespace Kelvra::SharedObjects
