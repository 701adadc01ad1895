#pragma once

#include "foundation/Links.h"
#include "gui/editor/HeaderLabel.h"
#include "gui/editor/RectangleButton.h"
#include "gui/kit/Images.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"

// The update prompt that every open editor shows while the update service offers a version the
// user has not dismissed. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The product logo, "Update Available", "The Latest Version is " and the offered version,
    "Download Update" (opens the download link; the prompt stays) and "Close" (dismisses this
    version for good, in every open editor). Only the two buttons take clicks. */
class OutOfDate : public Widget
{
public:
    /** The links must outlive the prompt. */
    explicit OutOfDate (Links::Manager& links);
    ~OutOfDate() override;

    /** The frame fills the prompt; the rest sit on their rectangles of the whole design canvas,
        scaled into the prompt. */
    void resized() override;

    /** The editor's version listener: shows a new prompt in `holder` when the update service
        offers a version (updates enabled, newer than the running and the dismissed version), and
        empties it otherwise. */
    static void refresh (OptionalComp& holder);

    Links::Manager& links;
    Generic::SolidFillStroke frame { "PatternPad" };
    HeaderLabel versionLine;
    HeaderLabel title { "Update Available" };
    RectangleButton download;
    SVGImage logo { "TaktivaLogo.svg", "BinaryData" };
    RectangleButton close;

private:
    JUCE_DECLARE_NON_COPYABLE (OutOfDate)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
