#include "support/TestSupport.h"

#include "sampler/Envelope.h"

using Kelvra::Audio::Envelope;

namespace
{
// The envelope works a stretch of samples at a time; every value must still be JUCE's ADSR's own,
// bit for bit, whatever the block sizes, the stage a block starts or ends in, and the moment of
// the release or of a change of parameters.
TEST (Envelopes, GiveJucesAdsrValuesExactlyInBlocksOfAnySize)
{
    struct Case
    {
        Envelope::Parameters parameters;
        int releaseAt; // the sample of the note-off
        int changeAt; // the sample where the times halve (-1: never)
    };

    const Case cases[] = {
        { { 0.01f, 0.04f, 0.5f, 0.03f }, 2000, -1 }, // released in the sustain
        { { 0.01f, 0.04f, 0.5f, 0.03f }, 300, -1 }, // released in the attack
        { { 0.0f, 0.05f, 0.2f, 0.01f }, 1000, -1 }, // no attack: decaying from 1
        { { 0.0f, 0.0f, 0.7f, 0.0f }, 1000, -1 }, // no stages: the sustain, cut at the note-off
        { { 0.002f, 0.0f, 1.0f, 0.05f }, 4000, -1 }, // no decay
        { { 0.02f, 0.08f, 0.0f, 0.02f }, 5000, -1 }, // decays to silence and holds it
        { { 0.05f, 0.05f, 0.5f, 0.05f }, 6000, 1500 }, // times halve in the decay
        { { 0.05f, 0.05f, 0.5f, 0.05f }, 1000, 1800 }, // times halve in the release
    };

    constexpr int length = 8000;

    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            for (const auto blockSize : { 1, 7, 64, 300, 1024 })
            {
                SCOPED_TRACE (std::to_string (rate) + " Hz, release at " + std::to_string (c.releaseAt) + ", blocks of "
                              + std::to_string (blockSize));
                auto halved = c.parameters;
                halved.attack *= 0.5f;
                halved.decay *= 0.5f;
                halved.release *= 0.5f;

                juce::ADSR reference;
                reference.setSampleRate (rate);
                reference.setParameters (c.parameters);
                reference.noteOn();

                Envelope envelope;
                envelope.setSampleRate (rate);
                envelope.start (c.parameters);

                juce::AudioBuffer<float> buffer (2, length);
                buffer.clear();

                for (int i = 0; i < length; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, ch == 0 ? 1.0f : -0.5f);

                for (int start = 0; start < length;)
                {
                    // Blocks end where the note-off or the change happens, as a voice's do.
                    auto end = std::min (length, start + blockSize);

                    for (const auto at : { c.releaseAt, c.changeAt })
                        if (at > start && at < end)
                            end = at;

                    if (start == c.releaseAt)
                        envelope.release();

                    if (start == c.changeAt)
                        envelope.setParameters (halved);

                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, end - start);
                    envelope.applyTo (view);

                    for (int i = start; i < end; ++i)
                    {
                        if (i == c.releaseAt)
                            reference.noteOff();

                        if (i == c.changeAt)
                            reference.setParameters (halved);

                        const auto expected = reference.getNextSample();
                        ASSERT_EQ (buffer.getSample (0, i), expected) << i;
                        ASSERT_EQ (buffer.getSample (1, i), -0.5f * expected) << i;
                    }

                    EXPECT_EQ (envelope.getLevel(), reference.isActive() ? buffer.getSample (0, end - 1) : 0.0f);
                    EXPECT_EQ (envelope.isActive(), reference.isActive());
                    start = end;
                }
            }
        }
    }
}
} // namespace
