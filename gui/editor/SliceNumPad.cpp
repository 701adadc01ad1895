/*
 * Builds nine number keys that share one connector to the slice number and lays them over a
 * background.
 */
#include "gui/editor/SliceNumPad.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
SliceNumPad::SliceNumPad (Parameters::IntRef<int>& sliceNumber)
    : connector (sliceNumber)
{
    // Key n is stored at index n - 1, so key 9 sits at index 8; getKey() relies on this.
    for (int n = 1; n <= 9; ++n)
        keys[(size_t) (n - 1)] = std::make_unique<NumPad> (connector, n);

    addAndMakeVisible (background);

    for (auto& key : keys)
        addAndMakeVisible (*key);
}

SliceNumPad::~SliceNumPad() = default;

void SliceNumPad::resized()
{
    for (int n = 1; n <= 9; ++n)
        placeChild (getKey (n), "NumPad" + std::to_string (n));

    Utils::placeByFractions (background, { 0.0f, 0.0f, 1.0f, 1.0f });
}
} // namespace Kelvra::GUI::Plugins::Taktiva
