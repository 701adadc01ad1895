#pragma once

namespace Kelvra
{
/** A handle to an object passed by value: one pointer, never owning. Made from a reference or a
    pointer, so `storeAction (*this, ...)` and `storeAction (this, ...)` both work. */
template <typename T>
class Ref
{
public:
    Ref (T& object) noexcept : pointer (&object) {} // NOLINT: implicit on purpose
    Ref (T* object) noexcept : pointer (object) {}  // NOLINT: implicit on purpose

    T* get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

private:
    T* pointer;
};
} // namespace Kelvra
