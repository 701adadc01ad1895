#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kelvra
{
/** The contiguous, resizable list of the model. */
template <typename T>
using Vector = std::vector<T>;

/** A shared reference to an object that other threads may also hold (release it through the
    garbage collector when the audio thread can see it). */
template <typename T>
using RefCounted = std::shared_ptr<T>;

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
} // namespace Detail

/** Owns at most one object. Copying makes a copy of the object: through its `clone()` when the
    type has one (a polymorphic object keeps its concrete type), otherwise by copy construction. */
template <typename T>
class OwningPointer
{
public:
    using element_type = T;

    OwningPointer() = default;
    OwningPointer (std::nullptr_t) {} // NOLINT: an empty pointer converts like nullptr
    explicit OwningPointer (T* objectToOwn) : object (objectToOwn) {}

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OwningPointer (std::unique_ptr<U> objectToOwn) : object (std::move (objectToOwn)) // NOLINT
    {
    }

    OwningPointer (const OwningPointer& other) : object (copyOf (other.object.get())) {}
    OwningPointer (OwningPointer&&) noexcept = default;

    OwningPointer& operator= (const OwningPointer& other)
    {
        if (this != &other)
            object.reset (copyOf (other.object.get()).release());

        return *this;
    }

    OwningPointer& operator= (OwningPointer&&) noexcept = default;

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OwningPointer& operator= (std::unique_ptr<U> objectToOwn)
    {
        object = std::move (objectToOwn);
        return *this;
    }

    /** Deletes the object held before and owns `objectToOwn` from now on. */
    void reset (T* objectToOwn = nullptr) { object.reset (objectToOwn); }
    /** Gives up ownership: the caller owns the returned object. */
    T* release() noexcept { return object.release(); }

    T* get() const noexcept { return object.get(); }
    T& operator*() const noexcept { return *object; }
    T* operator->() const noexcept { return object.get(); }
    explicit operator bool() const noexcept { return object != nullptr; }

    bool operator== (std::nullptr_t) const noexcept { return object == nullptr; }
    bool operator!= (std::nullptr_t) const noexcept { return object != nullptr; }

private:
    static std::unique_ptr<T> copyOf (const T* source)
    {
        if (source == nullptr)
            return {};

        if constexpr (Detail::HasClone<T>::value)
            return std::unique_ptr<T> (static_cast<T*> (source->clone()));
        else
            return std::make_unique<T> (*source);
    }

    std::unique_ptr<T> object;
};

/** An ordered list of owned objects; entries may be empty. Copying the list copies every object. */
template <typename T>
class OwnedVector : public std::vector<OwningPointer<T>>
{
public:
    using std::vector<OwningPointer<T>>::vector;

    /** Inserts an empty entry at `position` (later entries move up one) and returns it. */
    OwningPointer<T>& insertEmpty (std::size_t position)
    {
        position = std::min (position, this->size());
        return *this->insert (this->begin() + (std::ptrdiff_t) position, OwningPointer<T> {});
    }
};
} // namespace Kelvra
