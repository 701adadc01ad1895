#pragma once

#include "gui_widgets/ProductFixture.h"
#include "processor/ProcessorRig.h"
#include "support/HeldKeys.h"

#include "foundation/Singleton.h"
#include "gui/sound/SoundsModule.h"
#include "gui/sound/SoundsModuleHolder.h"
#include "processor/GlobalSettings.h"

#include <map>
#include <string>

// The sounds module as the editor holds it: a holder on the "SoundsModule" rectangle of a
// stand-in editor (shipped schemes, snapshot undo, pop-ups and value tooltips), over a prepared
// processor whose blocks the tests run, with the pad-trigger mode on and the keyboard read from
// `keys` (nothing held).

namespace Kelvra::Testing
{
class SoundsTest : public Test
{
protected:
    SoundsTest()
    {
        savedMode = trigger().type.get();
        trigger().type = Audio::Plugins::Taktiva::Trigger::on;
        rig.prepare (48000.0, 512);
    }

    ~SoundsTest() override { trigger().type = savedMode; }

    static Audio::Plugins::Taktiva::Trigger::State& trigger()
    {
        return Singleton::get<Audio::Plugins::Taktiva::GlobalSettings>().trigger;
    }

    Audio::Plugins::Taktiva::State& state() { return rig.state(); }
    Audio::DrumSampler::Pads& pads() { return state().kit.content.pads; }

    /** The holder on its rectangle of the root laid out at `width` x `height`. */
    GUI::Plugins::Taktiva::SoundsModuleHolder& showHolder (int width = 1920, int height = 1080)
    {
        holder = std::make_unique<GUI::Plugins::Taktiva::SoundsModuleHolder> (pads(), state().kit.content.hitQueue, state().uiState,
                                                                                state().kit.content.params);
        root.addAndMakeVisible (*holder);
        layOut (width, height);
        return *holder;
    }

    void layOut (int width, int height)
    {
        root.setSize (width, height);
        GUI::Utils::placeByFractions (*holder, root.getScheme().getDimension ("SoundsModule"));
    }

    GUI::Plugins::Taktiva::SoundsModule& module()
    {
        auto* m = holder->getModule();
        EXPECT_NE (m, nullptr);
        return *m;
    }

    /** Every host parameter of a list and its sub-lists, by a path of names. */
    static void collect (const Audio::ParamList& list, const std::string& path, std::map<std::string, juce::AudioProcessorParameter*>& into)
    {
        for (const auto& entry : list.getHosted())
            into[path + entry.id.toStdString()] = entry.holder->get();

        for (const auto& entry : list.getNamed())
            collect (*entry.child, path + entry.name.toStdString() + "/", into);
    }

    /** The values of every host parameter of the pad and of the kit. */
    std::map<std::string, float> values (int padIndex)
    {
        std::map<std::string, juce::AudioProcessorParameter*> params;
        collect (*pads().pads[(size_t) padIndex].params, "pad/", params);
        collect (state().kit.content.params, "kit/", params);
        std::map<std::string, float> result;

        for (auto& [name, p] : params)
            result[name] = p->getValue();

        return result;
    }

    /** The output of one block of 512 samples. */
    juce::AudioBuffer<float> block() { return rig.run (512, 512).audio; }

    HeldKeys keys;
    ProcessorRig rig;
    ProductRoot root { state() };
    std::unique_ptr<GUI::Plugins::Taktiva::SoundsModuleHolder> holder;
    int32_t savedMode = Audio::Plugins::Taktiva::Trigger::on;

};
} // namespace Kelvra::Testing
