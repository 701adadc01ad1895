#pragma once

#include "plugin/PluginState.h"
#include "processor/Params.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
/** The product editor's screen record: 960 by 540 by default, the resize corner not drawn. */
class ScreenState : public Presets::Screen
{
public:
    bool drawsResizeCorner() const override { return false; }
    Dimensions<int> getDefaultSize() const override { return { 960, 540 }; }
};

/** The whole persistent state of the product. Message thread. */
class State : public Plugin::State<Params>
{
public:
    State() { screen.reset (new ScreenState()); }

    /** The oldest state document this program still loads: 0.2.3. */
    Version getVersion() const override { return Version::fromString ("0.2.3"); }
};
} // namespace Kelvra::Audio::Plugins::Taktiva
