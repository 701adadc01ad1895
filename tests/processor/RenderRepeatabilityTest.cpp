#include "support/TestSupport.h"

#include "ProcessorRig.h"

#include <cstring>

using namespace Kelvra;
using Kelvra::Testing::ProcessorRig;

namespace
{
class RenderRepeatability : public Testing::Test
{
};

/** Four seconds of a pattern whose pads send to the room, the plate and the distortion bus,
    rendered by a new processor in blocks of 256 at 48 kHz, offline or as fast as it goes. */
juce::AudioBuffer<float> render (bool offline)
{
    ProcessorRig rig;
    rig.processor->setNonRealtime (offline);
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0, 1, 2 }, 4000);

    for (int i = 0; i < 3; ++i)
    {
        auto& sends = rig.pad (i).params->aux.sends;
        for (size_t k = 0; k < 3; ++k)
            **sends[k] = 0.6f;
    }

    rig.setPattern ({ { 0, 1, { 0 } }, { 1, 2, { 1 } }, { 2, 4, { 1, 3 } } });
    rig.state().sequencer.transport.playing = true;
    rig.processor->setPlayHead (&rig.clock);

    auto out = rig.run (4 * 48000, 256).audio;
    rig.processor->setPlayHead (nullptr);
    return out;
}
} // namespace

// The long reverb tails are computed on threads of their own while playing in real time, and on the
// audio thread offline; either way the output does not depend on how the threads were scheduled.
TEST_F (RenderRepeatability, RenderingTheSameProjectTwiceGivesTheSameSamples)
{
    for (const auto offline : { true, false })
    {
        const auto first = render (offline);
        const auto second = render (offline);

        // Something is heard (the bursts and the tails they leave).
        EXPECT_GT (first.getRMSLevel (0, 3 * 48000, 48000), 1.0e-4f) << offline;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < first.getNumSamples(); ++i)
                ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << (offline ? "offline" : "real time") << ", channel " << c << ", sample " << i;
    }
}
