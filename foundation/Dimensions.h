#pragma once

namespace Kelvra
{
/** A width and a height. */
template <typename T>
struct Dimensions
{
    T width {};
    T height {};

    bool operator== (const Dimensions& other) const { return width == other.width && height == other.height; }
    bool operator!= (const Dimensions& other) const { return ! operator== (other); }
};
} // namespace Kelvra
