#pragma once

namespace Kelvra
{
/** The root of a polymorphic type that copies itself: clone() makes a new object of the same
    concrete type, owned by the caller (OwningPointer copies through it). */
template <typename Base>
struct CloneableInterface
{
    virtual ~CloneableInterface() = default;
    virtual Base* clone() const = 0;
};

/** Implements clone() of `Base` for the concrete type `T` as a copy of the object. */
template <typename Base, typename T>
struct Cloneable : Base
{
    using Base::Base;

    Base* clone() const override { return new T (static_cast<const T&> (*this)); }
};
} // namespace Kelvra
