#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Containers.h"
#include "foundation/Dimensions.h"
#include "plugin/ParamHolder.h"
#include "plugin/Presets.h"

namespace Kelvra
{
/** A size as "width" and "height". */
void reflect (Dimensions<int>& dimensions, Reflector& r);
} // namespace Kelvra

namespace Kelvra::Presets
{
/** The editor's screen record: the window size and the rules the editor sizes itself by. Its size
    is saved only with the whole plug-in state, never in preset files or undo snapshots. Message
    thread. */
class Screen
{
public:
    virtual ~Screen() = default;

    virtual bool isResizable() const { return true; }
    virtual bool keepsAspectRatio() const { return true; }
    virtual bool isConstrained() const { return true; }
    virtual bool drawsResizeCorner() const { return true; }
    virtual Dimensions<int> getDefaultSize() const { return { 800, 600 }; }
    /** Half the default size in each direction (integer division). */
    virtual Dimensions<int> getMinimumSize() const;
    /** 0 by 0: no maximum. */
    virtual Dimensions<int> getMaximumSize() const { return { 0, 0 }; }

    /** The editor size in pixels; -1 by -1 until known. */
    Dimensions<int> size { -1, -1 };
    /** Notified when `scale` changes. */
    Events::Broadcaster scaleChanged;
    /** The display's pixel scale factor last seen by the editor. */
    float scale = 1.0f;
};
} // namespace Kelvra::Presets

namespace Kelvra::Audio::Plugin
{
/** The whole persistent state of a plug-in: a preset whose reflect also carries the editor's screen
    record (only in the plug-in state blob, as "Screen") and the parameter list ("Params"). The
    concrete state makes its screen record in its constructor. Message thread. */
class StateBase : public Presets::Base
{
public:
    /** "Screen" with "Dimensions" while the whole state is saved or loaded, then "Params". */
    void reflectState (Reflector& r) override;

    /** The state's parameter list; none here. */
    virtual ParamList* getParams() { return nullptr; }

    OwningPointer<Presets::Screen> screen;
};

/** A plug-in state with its parameter list. */
template <typename Params>
class State : public StateBase
{
public:
    ParamList* getParams() override { return &params; }

    Params params;
};
} // namespace Kelvra::Audio::Plugin
