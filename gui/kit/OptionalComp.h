#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Kelvra::GUI
{
/** A component that owns at most one child and keeps it filling its whole area. Clicks on the
    holder itself go through; the child receives its own. Message thread. */
class OptionalComp : public juce::Component
{
public:
    OptionalComp();
    ~OptionalComp() override;

    /** Called after `comp` was replaced: shows the new child and lays it out. */
    virtual void compChanged();

    /** Deletes the current child, takes `newComp` (or none) and calls compChanged. */
    void setComp (std::unique_ptr<juce::Component> newComp);

    juce::Component* getComp() const noexcept { return comp.get(); }

    /** Gives the child the whole area, once the holder is at least 1 by 1 pixel. */
    void resized() override;

protected:
    std::unique_ptr<juce::Component> comp;

private:
    JUCE_DECLARE_NON_COPYABLE (OptionalComp)
};
} // namespace Kelvra::GUI
