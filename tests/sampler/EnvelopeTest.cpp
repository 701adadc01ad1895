#include "support/TestSupport.h"

#include "sampler/Envelope.h"

#include <functional>

using Kelvra::Audio::Envelope;

namespace
{
/** Runs an envelope and JUCE's ADSR side by side over `length` samples, in blocks of the sizes
    `nextBlockSize` gives (cut where the note-off or the change of parameters happens, as a
    voice's blocks are), and expects the very same value for every sample, on two channels. */
void expectJucesValues (const Envelope::Parameters& parameters,
                        const Envelope::Parameters& changed,
                        double rate,
                        int releaseAt,
                        int changeAt,
                        int length,
                        const std::function<int()>& nextBlockSize)
{
    juce::ADSR reference;
    reference.setSampleRate (rate);
    reference.setParameters (parameters);
    reference.noteOn();

    Envelope envelope;
    envelope.setSampleRate (rate);
    envelope.start (parameters);

    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();

    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, ch == 0 ? 1.0f : -0.5f);

    for (int start = 0; start < length;)
    {
        auto end = std::min (length, start + nextBlockSize());

        for (const auto at : { releaseAt, changeAt })
            if (at > start && at < end)
                end = at;

        if (start == releaseAt)
            envelope.release();

        if (start == changeAt)
            envelope.setParameters (changed);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, end - start);
        envelope.applyTo (view);

        for (int i = start; i < end; ++i)
        {
            if (i == releaseAt)
                reference.noteOff();

            if (i == changeAt)
                reference.setParameters (changed);

            const auto expected = reference.getNextSample();
            ASSERT_EQ (buffer.getSample (0, i), expected) << i;
            ASSERT_EQ (buffer.getSample (1, i), -0.5f * expected) << i;
        }

        ASSERT_EQ (envelope.getLevel(), reference.isActive() ? buffer.getSample (0, end - 1) : 0.0f);
        ASSERT_EQ (envelope.isActive(), reference.isActive());
        start = end;
    }
}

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
                expectJucesValues (c.parameters, halved, rate, c.releaseAt, c.changeAt, 8000, [blockSize] { return blockSize; });
            }
        }
    }
}

// A stage's values are worked out in runs rather than one addition at a time; the runs must give
// JUCE's values for any times, levels and rates: long stages that cross many powers of two, a
// sustain level on one, rates that round to the spacing of the level's floats in a tie (where
// JUCE's level stops rising), and times and changes drawn at random.
TEST (Envelopes, GiveJucesAdsrValuesForAnyTimesLevelsAndRates)
{
    struct Case
    {
        Envelope::Parameters parameters;
        double rate;
        int releaseAt;
        int length;
    };

    std::vector<Case> cases = {
        { { 0.0f, 1.0f, 0.3f, 1.0f }, 96000.0, 100000, 200000 }, // a second's decay, a second's release
        { { 0.7f, 0.0f, 1.0f, 0.9f }, 192000.0, 140000, 320000 }, // a slow attack at a high rate
        { { 0.0f, 0.125f, 4095.0f / 8192.0f, 0.01f }, 65536.0, 12000, 13000 }, // a rate of 4097 x 2^-26
        { { 1024.0f, 0.0f, 1.0f, 0.0f }, 65536.0, 150000, 160000 }, // a rate of 2^-26: the attack stops rising
        { { 0.01f, 0.2f, 0.25f, 0.3f }, 44100.0, 20000, 40000 }, // sustaining on a power of two
    };

    juce::Random random (11);
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const auto time = [&random] { return random.nextInt (5) == 0 ? 0.0f : std::pow (10.0f, -4.0f + 3.5f * random.nextFloat()); };

    for (int k = 0; k < 60; ++k)
    {
        const auto rate = rates[random.nextInt (6)];
        const auto sustain = random.nextInt (4) == 0 ? (float) random.nextInt (2) : random.nextFloat();
        const auto length = 2000 + random.nextInt (30000);
        cases.push_back ({ { time(), time(), sustain, time() }, rate, random.nextInt (length), length });
    }

    for (const auto& c : cases)
    {
        const auto& p = c.parameters;
        SCOPED_TRACE (juce::String (c.rate) + " Hz, attack " + juce::String (p.attack, 6) + ", decay " + juce::String (p.decay, 6) + ", sustain "
                      + juce::String (p.sustain, 6) + ", release " + juce::String (p.release, 6) + " at " + juce::String (c.releaseAt));
        auto changed = p;
        changed.release *= 0.7f;
        expectJucesValues (p, changed, c.rate, c.releaseAt, c.releaseAt / 2 + 1, c.length, [&random] { return 1 + random.nextInt (700); });
    }
}
} // namespace
