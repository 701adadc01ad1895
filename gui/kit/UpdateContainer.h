#pragma once

namespace Kelvra::GUI
{
/** A component (the product editor) that counts changes of the model and refreshes its views.
    Components find the nearest one by walking up their parents. Message thread. */
class UpdateContainer
{
public:
    virtual ~UpdateContainer() = default;

    /** Counts one change and announces it. */
    virtual void triggerUpdate() = 0;
};
} // namespace Kelvra::GUI
