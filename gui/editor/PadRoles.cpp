/*
 * Maps a pad index to its icon file and its colour key through two fixed tables, with one shared
 * range check that turns a bad index into an empty string.
 */
#include "gui/editor/PadRoles.h"

#include <array>

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    constexpr std::array<const char*, 16> icons { "KickIcon.svg", "SnareIcon.svg", "RimIcon.svg", "ClapIcon.svg",
                                                  "HiHatIcon.svg", "OpenHatIcon.svg", "CrashIcon.svg", "RideIcon.svg",
                                                  "Crash2Icon.svg", "Tom1Icon.svg", "Tom2Icon.svg", "Tom3Icon.svg",
                                                  "ShakerIcon.svg", "TriangleIcon.svg", "FX1Icon.svg", "FX2Icon.svg" };

    // The two tables are not parallel by role: index 9 pairs "Tom1Icon.svg" with "Tom2Color". Do
    // not reorder one to match the other.
    constexpr std::array<const char*, 16> colours { "KickColor", "SnareColor", "RimColor", "ClapColor",
                                                    "HiHatColor", "OpenHatColor", "CrashColor", "RideColor",
                                                    "Tom1Color", "Tom2Color", "Tom3Color", "ShakerColor",
                                                    "TriangleColor", "FX1Color", "FX2Color", "FX3Color" };

    // The 16 must match the size of both tables; -1 and 16 are rejected before the cast to size_t.
    bool isPad (int index) { return index >= 0 && index < 16; }
} // namespace

juce::String getPadIcon (int index)
{
    return isPad (index) ? juce::String (icons[(size_t) index]) : juce::String();
}

std::string getPadColourName (int index)
{
    return isPad (index) ? std::string (colours[(size_t) index]) : std::string();
}
} // namespace Kelvra::GUI::Plugins::Taktiva
