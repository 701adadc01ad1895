#pragma once

#include "gui_kit/KitMouse.h"
#include "processor/ProcessorRig.h"
#include "support/HeldKeys.h"
#include "support/TestSupport.h"

#include "foundation/MidiBuffers.h"
#include "foundation/Singleton.h"
#include "gui/editor/KitModule.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"
#include "processor/GlobalSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <optional>
#include <string>
#include <vector>

// The kit module as the product editor holds it: a stand-in for the editor (the shipped schemes,
// snapshot undo over the product state, and an update that hands the kit to the audio thread as
// the editor's does) at the design size, around a KitModule on its "KitModule" rectangle, over a
// processor whose blocks the tests run.

namespace Kelvra::Testing
{
/** Ignores X errors as a JUCE application does, so that a window can be put on the desktop of a
    bare Xvfb (without a window manager some of the atoms JUCE asks for do not exist, and the
    default handler would end the process). */
inline void ignoreXErrors()
{
    static void* const x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (x11 == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
        setHandler ([] (void*, void*) { return 0; });
}

struct KitHost : juce::Component, Undo::Holder, GUI::UpdateContainer, GUI::AssetScheme::Holder
{
    explicit KitHost (Audio::Plugins::Taktiva::State& stateToShow) : state (stateToShow)
    {
        GUI::AssetScheme::loadFiles (scheme);
        setSize (1920, 1080);
        setVisible (true);
    }

    Undo::Interface& getUndoInterface() override { return undo; }

    void triggerUpdate() override
    {
        ++updates;
        state.sequencer.requestUpdate();
        state.kit.content.broadcaster.broadcast();
    }

    /** The names of the steps recorded after "Init". */
    std::vector<std::string> steps() const
    {
        std::vector<std::string> names;

        for (size_t i = 1; i < undo.getHistory().size(); ++i)
            names.push_back (undo.getHistory()[i].name.toStdString());

        return names;
    }

    Audio::Plugins::Taktiva::State& state;
    Undo::Manager undo { state };
    int updates = 0;
};

/** A kit module in its host; the host is laid out at `width` x `height`. */
struct HostedKitModule
{
    explicit HostedKitModule (Audio::Plugins::Taktiva::State& state, int width = 1920, int height = 1080) : host (state)
    {
        host.addAndMakeVisible (module);
        host.setSize (width, height);
        GUI::Utils::placeByFractions (module, host.getScheme().getDimension ("KitModule"));
    }

    GUI::Plugins::Taktiva::DrumPad& pad (int index) { return *module.pads.pads[(size_t) index]; }

    KitHost host;
    GUI::Plugins::Taktiva::KitModule module { host.state };
};

/** Each test in a fresh HOME with a prepared processor, the trigger mode on (restored after) and
    the keyboard read from `keys` (nothing held). */
class KitModuleTest : public Test
{
protected:
    KitModuleTest()
    {
        savedMode = trigger().type.get();
        trigger().type = Audio::Plugins::Taktiva::Trigger::on;
        rig.prepare (48000.0, 512);
    }

    ~KitModuleTest() override { trigger().type = savedMode; }

    static Audio::Plugins::Taktiva::Trigger::State& trigger()
    {
        return Singleton::get<Audio::Plugins::Taktiva::GlobalSettings>().trigger;
    }

    Audio::Plugins::Taktiva::State& state() { return rig.state(); }

    /** One block of 512 samples; the output. */
    juce::AudioBuffer<float> block() { return rig.run (512, 512).audio; }

    /** What the hit queue holds, taken out of it. */
    std::vector<juce::MidiMessage> takeHits()
    {
        juce::MidiBuffer midi;
        Midi::reserve (midi); // as the audio thread's buffers are
        state().kit.content.hitQueue.drainInto (midi, 0);
        std::vector<juce::MidiMessage> hits;

        for (const auto event : midi)
            hits.push_back (event.getMessage());

        return hits;
    }

    /** Lets the shared timer tick a few times, so every polling listener has run. */
    static void ticks (int count = 3) { pumpTicks (count); }

    HeldKeys keys;
    ProcessorRig rig;
    int32_t savedMode = Audio::Plugins::Taktiva::Trigger::on;
};

/** A press of `modifiers` at the centre of `c` and its release, delivered to the component and then
    to its mouse listeners, as JUCE does. */
inline void pressAndRelease (juce::Component& c, juce::MouseListener* listener = nullptr,
                             juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto centre = c.getLocalBounds().toFloat().getCentre();
    const auto down = mouseEventAt (c, centre, modifiers);
    const auto up = mouseEventAt (c, centre, modifiers.withoutMouseButtons());
    c.mouseDown (down);

    if (listener != nullptr)
        listener->mouseDown (down);

    c.mouseUp (up);

    if (listener != nullptr)
        listener->mouseUp (up);
}
/** A left-button press at `from`, drags through `via` (when given) to `to`, and the release there. */
inline void dragOn (juce::Component& c, juce::Point<float> from, juce::Point<float> to, std::optional<juce::Point<float>> then = {})
{
    c.mouseDown (mouseEventAt (c, from));
    c.mouseDrag (mouseEventAt (c, to));
    const auto end = then.value_or (to);

    if (then)
        c.mouseDrag (mouseEventAt (c, end));

    c.mouseUp (mouseEventAt (c, end, {}));
}
} // namespace Kelvra::Testing
