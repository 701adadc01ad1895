#pragma once

#include "gui/kit/PresetControls.h"
#include "gui/kit/Widget.h"

// The product's preset arrows: one press loads the next or the previous preset of a kind (wrapping
// around its list) as one undo step, "Next Preset" or "Prev Preset". The toolbar pairs them for
// the whole state, the kit module and the randomizer module for their own kinds. Message thread
// only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Loads the next preset of the kind on the press (the first after the last). The whole arrow
    takes clicks; its image covers the middle 30 % of it in each direction. */
class NextArrow : public PresetControls::NextButton
{
public:
    explicit NextArrow (Presets::Base& presets);
    ~NextArrow() override;

private:
    JUCE_DECLARE_NON_COPYABLE (NextArrow)
};

/** Loads the previous preset of the kind on the press (the last before the first). */
class PreviousArrow : public PresetControls::PrevButton
{
public:
    explicit PreviousArrow (Presets::Base& presets);
    ~PreviousArrow() override;

private:
    JUCE_DECLARE_NON_COPYABLE (PreviousArrow)
};

/** The toolbar's arrows around the whole-state preset's name: the previous arrow on
    "PreviousArrow" and the next arrow on "NextArrow" (both within "PresetNavigation"). */
class NextPrevWidget : public Widget
{
public:
    explicit NextPrevWidget (Presets::Base& presets);
    ~NextPrevWidget() override;

    void resized() override;

    Presets::Base& preset;
    NextArrow next;
    PreviousArrow previous;

private:
    JUCE_DECLARE_NON_COPYABLE (NextPrevWidget)
};

/** The same pair for the kit module and the randomizer module: the next arrow on "NextKitArrow",
    the previous arrow on "PreviousKit Arrow" (both within "KitNavigation"). */
class NextPrevKit : public Widget
{
public:
    explicit NextPrevKit (Presets::Base& presets);
    ~NextPrevKit() override;

    void resized() override;

    Presets::Base& preset;
    NextArrow next;
    PreviousArrow previous;

private:
    JUCE_DECLARE_NON_COPYABLE (NextPrevKit)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
