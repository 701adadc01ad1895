#pragma once

#include "gui/kit/Widget.h"
#include "gui/pattern/NumPad.h"
#include "plugin/Connector.h"
#include "plugin/Parameter.h"

#include <array>
#include <memory>

// The content of the brushes area's slice pop-up: nine number keys, 1 to 9 in three rows, that set
// the slice count the slice brush cuts a step into. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class SliceNumPad : public Widget
{
public:
    /** The slice number must outlive the pad. */
    explicit SliceNumPad (Parameters::IntRef<int>& sliceNumber);
    ~SliceNumPad() override;

    /** Key n on "NumPad" + n, the background over the whole pad. */
    void resized() override;

    /** The key of `number` (1 to 9). */
    NumPad& getKey (int number) const { return *keys[(size_t) (number - 1)]; }

    Generic::SolidFill background { "NumPadBackground" };
    Parameters::Connector connector;
    std::array<std::unique_ptr<NumPad>, 9> keys;

private:
    JUCE_DECLARE_NON_COPYABLE (SliceNumPad)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
