/*
 * Checks the queue that carries pad hits from the threads that play them to the audio thread. Hits
 * go in as note messages and come out together at sample 0 of a MIDI buffer, in the order they
 * were added. The queue has a fixed number of places: when they are taken, a new message is
 * refused until a drain or a clear makes room. The last test runs producers and a consumer at once
 * and compares their counts.
 */
#include "support/TestSupport.h"

#include "foundation/MidiBuffers.h"

#include "processor/HitQueue.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace Kelvra;
using Kelvra::Audio::Plugins::Taktiva::HitQueue;

namespace
{
std::vector<juce::MidiMessage> drain (Midi::MessageQueue& queue)
{
    juce::MidiBuffer buffer;
    Midi::reserve (buffer); // as the audio thread's buffers are
    queue.drainInto (buffer);
    std::vector<juce::MidiMessage> messages;

    for (const auto meta : buffer)
    {
        EXPECT_EQ (meta.samplePosition, 0);
        messages.push_back (meta.getMessage());
    }

    return messages;
}
} // namespace

TEST (PadHits, VelocityBecomesTheNearestByteWithHalvesToEven)
{
    struct Case
    {
        float velocity;
        int expected;
    };

    // 0.5 * 127 is 63.5, which goes to the even 64, and 0.3 * 127 is 38.1, which goes to 38.
    // Values outside 0 to 1 are limited, and not-a-number becomes 0 instead of an arbitrary byte.
    for (const auto& c : { Case { 1.0f, 127 }, Case { 0.5f, 64 }, Case { 0.0f, 0 }, Case { 0.3f, 38 },
                           Case { 2.0f, 127 }, Case { -1.0f, 0 }, Case { std::nanf (""), 0 } })
    {
        HitQueue queue;
        queue.addNoteOn (38, c.velocity);
        const auto messages = drain (queue);

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].getRawDataSize(), 3);
        EXPECT_EQ (messages[0].getRawData()[0], 0x90);
        EXPECT_EQ (messages[0].getRawData()[1], 38);
        EXPECT_EQ (messages[0].getRawData()[2], c.expected) << c.velocity;
    }
}

TEST (PadHits, TheQueueKeepsTwoHundredInOrderDropsTheRestAndTakesTwoHundredAgainAfterADrain)
{
    HitQueue queue;

    // One more than fits: the hit for i = 200 is dropped, and so is the note-off after the loop.
    // The remainder keeps the note numbers within 0 to 127.
    for (int i = 0; i < 201; ++i)
        queue.addNoteOn (i % 128, 1.0f);

    queue.addNoteOff (5);
    EXPECT_EQ (queue.getNumQueued(), 200);

    juce::MidiBuffer buffer;

    Midi::reserve (buffer); // as the audio thread's buffers are
    const juce::uint8 earlier[] { 0xb0, 1, 2 };
    buffer.addEvent (earlier, 3, 0);
    queue.drainInto (buffer);

    std::vector<int> notes;
    for (const auto meta : buffer)
        notes.push_back (meta.data[1]);

    ASSERT_EQ (notes.size(), 201u);
    EXPECT_EQ (notes.front(), 1); // drained messages come after what was already at sample 0
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (notes[(size_t) i + 1], i % 128);

    // The second filling shows that a drain gives back all 200 places.
    for (int i = 0; i < 200; ++i)
        queue.addNoteOff (i % 128);

    EXPECT_EQ (queue.getNumQueued(), 200);
    const auto offs = drain (queue);
    ASSERT_EQ (offs.size(), 200u);
    EXPECT_TRUE (offs.back().isNoteOff());
    EXPECT_EQ (offs.back().getRawData()[0], 0x80);

    queue.addNoteOn (1, 1.0f);
    queue.clear();
    EXPECT_TRUE (drain (queue).empty());
}

TEST (PadHits, LongMessagesAreRefusedSoTheAudioThreadNeverFreesOne)
{
    Midi::MessageQueue queue;
    const juce::uint8 sysex[] { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

    // With its start and end bytes this message has 12 bytes, more than JUCE holds inside a
    // MidiMessage, so it would own heap memory.
    EXPECT_FALSE (queue.add (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex))));
    EXPECT_TRUE (queue.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));
    EXPECT_EQ (queue.getNumQueued(), 1);
}

TEST (PadHits, ProducersOnSeveralThreadsAndTheAudioThreadNeverLoseOrInventAHit)
{
    HitQueue queue;
    constexpr int producers = 3, hitsEach = 5000;
    std::atomic<int> accepted { 0 };
    std::atomic<bool> producing { true };
    int received = 0;

    std::thread audio ([&] {
        juce::MidiBuffer buffer;
        Midi::reserve (buffer); // as the audio thread's buffers are
        buffer.ensureSize (4096);

        auto take = [&] {
            buffer.clear();
            queue.drainInto (buffer);
            received += buffer.getNumEvents();
        };

        while (producing)
            take();

        // Takes what was added between the last drain in the loop and the flag being cleared.
        take();
    });

    std::vector<std::thread> threads;

    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&, p] {
            // A full queue may refuse a hit, so the accepted ones are counted and not the 15000
            // attempts.
            for (int i = 0; i < hitsEach; ++i)
                if (queue.add (juce::MidiMessage::noteOn (1, p, (juce::uint8) 100)))
                    ++accepted;
        });

    for (auto& t : threads)
        t.join();

    // Cleared after the producers have been joined, so the final drain sees everything. Joining
    // the audio thread then makes the plain int received readable here.
    producing = false;
    audio.join();

    EXPECT_GT (accepted.load(), 0);
    EXPECT_EQ (received, accepted.load());
}
