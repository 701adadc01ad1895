#pragma once

#include "gui/editor/ImageButtons.h"
#include "gui/kit/Widget.h"

// The add, delete and duplicate buttons on the header of one bar. They keep one size relative to
// the whole editor, whatever the header's width, and lie about the header's centre, their images
// filling them. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class HeaderButtons : public Widget
{
public:
    /** The owner's bar actions: add a bar, delete the bar, duplicate the bar. */
    HeaderButtons (const CallbackFunc& addBar, const CallbackFunc& deleteBar, const CallbackFunc& duplicateBar);
    ~HeaderButtons() override;

    /** Each button sized by the editor on "AddBarHeader", "DeleteButtonHeader" and
        "BarHeaderDuplicate", centred in the header and moved by the rectangle's position times the
        editor's size. Nothing moves while the header is smaller than 1 by 1. */
    void resized() override;

    PlusButton plus;
    DeleteButton remove;
    DuplicateButton duplicate;

private:
    JUCE_DECLARE_NON_COPYABLE (HeaderButtons)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
