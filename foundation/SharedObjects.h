#pragma once

#include "foundation/Reflector.h"

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Kelvra::SharedObjects
{
/** Objects that stored data refers to by number instead of holding a copy of them: the large,
    immutable sample data of an undo snapshot is kept once, however many snapshots hold it.
    Whoever keeps the data keeps this list with it; loading the data finds each object again by
    its number. Filled on the message thread; once filled, any thread may read it. */
class List : public juce::ReferenceCountedObject
{
public:
    /** Writes an object's own stored form, as it is stored where no list is kept. */
    using WriteFunc = std::function<void (Reflector&)>;

    /** Keeps `object` (once, whatever the number of calls) and returns the number to store;
        `writeInFull` writes its own stored form (see expandReferences). */
    int add (std::shared_ptr<void> object, const std::type_info& type, WriteFunc writeInFull = {});

    /** The object stored as `number` when there is one and it is a T, else null. */
    template <typename T>
    std::shared_ptr<T> find (int64_t number) const
    {
        if (number < 0 || number >= (int64_t) objects.size() || *objects[(size_t) number].type != typeid (T))
            return nullptr;

        return std::static_pointer_cast<T> (objects[(size_t) number].object);
    }

    int size() const noexcept { return (int) objects.size(); }

    /** The address of the object stored as `number` (0 when there is none): while this list or
        another keeps an object, no other object has its address. */
    uintptr_t identityOf (int number) const noexcept
    {
        return number >= 0 && number < size() ? (uintptr_t) objects[(size_t) number].object.get() : 0;
    }

    /** Any thread: replaces every reference to an object of this list in `document` (an object
        whose only member is `referenceKey`, a number) by the object's own stored form, written
        with `context`; a reference without a writer stays. The document then reads as one saved
        where no list was kept. */
    void expandReferences (nlohmann::json& document, Reflector::Context context) const;

    using Ptr = juce::ReferenceCountedObjectPtr<List>;

private:
    struct Entry
    {
        std::shared_ptr<void> object;
        const std::type_info* type;
        WriteFunc writeInFull;
    };

    std::vector<Entry> objects;
};

/** The one member of the stored reference to an object of a list: its number. */
inline constexpr const char* referenceKey = "~shared";

/** Message thread: while a scope is open, reflect operations that can store large immutable
    data by reference do so in its list (see List), as `{ referenceKey: number }`. Scopes nest;
    the innermost counts. */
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
