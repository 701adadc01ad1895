#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kelvra
{
/** The root of a polymorphic type that copies itself: clone() makes a new object of the same
    concrete type, owned by the caller. */
template <typename Base>
struct CloneableInterface
{
    virtual ~CloneableInterface() = default;
    virtual std::unique_ptr<Base> clone() const = 0;
};

/** Implements clone() of `Base` for the concrete type `T` as a copy of the object. */
template <typename Base, typename T>
struct Cloneable : Base
{
    using Base::Base;

    std::unique_ptr<Base> clone() const override { return std::make_unique<T> (static_cast<const T&> (*this)); }
};

namespace Detail
{
    template <typename T, typename = void>
    struct HasClone : std::false_type
    {
    };

    template <typename T>
    struct HasClone<T, std::void_t<decltype (std::declval<const T&>().clone())>> : std::true_type
    {
    };

    /** A copy of `object` of its own concrete type: through clone() where the type has one. */
    template <typename T>
    std::unique_ptr<T> copyObject (const T& object)
    {
        if constexpr (HasClone<T>::value)
            return std::unique_ptr<T> (static_cast<T*> (object.clone().release()));
        else
            return std::make_unique<T> (object);
    }
} // namespace Detail

/** Owns at most one object: deletes it when destroyed or given another one; copying the pointer
    copies the object (through clone() for polymorphic types). */
template <typename T>
class OwningPointer
{
public:
    OwningPointer() = default;
    OwningPointer (std::nullptr_t) {} // NOLINT: an empty pointer, like unique_ptr's
    explicit OwningPointer (std::unique_ptr<T> owned) : object (std::move (owned)) {}

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OwningPointer (std::unique_ptr<U> owned) : object (std::move (owned)) // NOLINT
    {
    }

    OwningPointer (const OwningPointer& other)
        : object (other.object == nullptr ? nullptr : Detail::copyObject (*other.object))
    {
    }

    OwningPointer (OwningPointer&&) noexcept = default;

    OwningPointer& operator= (const OwningPointer& other)
    {
        if (this != &other)
            object = other.object == nullptr ? nullptr : Detail::copyObject (*other.object);

        return *this;
    }

    OwningPointer& operator= (OwningPointer&&) noexcept = default;

    /** Takes ownership of `owned`, deleting the object held before. */
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OwningPointer& operator= (std::unique_ptr<U> owned)
    {
        object = std::move (owned);
        return *this;
    }

    OwningPointer& operator= (std::nullptr_t)
    {
        object.reset();
        return *this;
    }

    T* get() const noexcept { return object.get(); }
    T* operator->() const noexcept { return object.get(); }
    T& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }

    bool operator== (std::nullptr_t) const noexcept { return object == nullptr; }
    bool operator!= (std::nullptr_t) const noexcept { return object != nullptr; }

    /** Gives up ownership of the object, leaving the pointer empty. */
    std::unique_ptr<T> release() noexcept { return std::move (object); }

private:
    std::unique_ptr<T> object;
};

/** An ordered list of owned entries. An entry may be empty (null); copying the list copies every
    object. */
template <typename T>
class OwnedVector : public std::vector<OwningPointer<T>>
{
public:
    using Entry = OwningPointer<T>;
    using std::vector<Entry>::vector;

    /** Inserts an empty entry at `position` (later entries move up one) and returns it. */
    Entry& insertEmpty (int position)
    {
        return *this->insert (this->begin() + position, Entry {});
    }

    /** Makes a new default object in `entry`, deleting the one it held, and returns it. */
    T& createInto (Entry& entry)
    {
        entry = std::make_unique<T>();
        return *entry;
    }

    /** Appends a new default object and returns it. */
    T& createBack()
    {
        this->emplace_back (std::make_unique<T>());
        return *this->back();
    }
};
} // namespace Kelvra
