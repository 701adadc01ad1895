/*
 * Carries a plug-in's persistent state through a single reflector for saving and loading alike,
 * with the parameters after the optional screen size.
 */
#include "plugin/PluginState.h"

namespace Kelvra
{
void reflect (Dimensions<int>& dimensions, Reflector& r)
{
    r.value ("width", dimensions.width);
    r.value ("height", dimensions.height);
}
} // namespace Kelvra

namespace Kelvra::Presets
{
Dimensions<int> Screen::getMinimumSize() const
{
    // This is a virtual call, so the minimum follows an overridden default: 1001 by 600 gives 500
    // by 300.
    const auto defaultSize = getDefaultSize();
    return { defaultSize.width / 2, defaultSize.height / 2 };
}
} // namespace Kelvra::Presets

namespace Kelvra::Audio::Plugin
{
void StateBase::reflectState (Reflector& r)
{
    if (r.context.scope == Reflector::Context::wholeState)
    {
        if (auto* child = r.getChild ("Screen"))
        {
            // Loading needs an object to fill. Saving without one leaves "Screen" without
            // "Dimensions".
            if (r.isLoading() && screen == nullptr)
                screen.reset (new Presets::Screen());

            if (screen != nullptr)
                child->addChild ("Dimensions", screen->size);
        }
    }

    if (auto* params = getParams())
        r.addChild ("Params", *params);
}
} // namespace Kelvra::Audio::Plugin
