#include "support/TestSupport.h"

#include "foundation/FiveSlotRing.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using Kelvra::FiveSlotRing;

namespace
{
class FiveSlotRings : public Kelvra::Testing::Test
{
};

TEST_F (FiveSlotRings, BeforeTheFirstClaimPublishesFillSlotsZeroToFourInOrder)
{
    FiveSlotRing<int> ring;
    EXPECT_EQ (ring.getReadIndex(), -1);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (ring.getWriteIndex(), i);
        ring.publish (10 + i);
    }

    EXPECT_EQ (ring.getWriteIndex(), 0);
    EXPECT_EQ (ring.acquire(), 14); // writeIndex 0: the newest is slot 4
    EXPECT_EQ (ring.getReadIndex(), 4);
}

TEST_F (FiveSlotRings, ReaderTakesTheNewestAndKeepsItUntilSomethingNewIsPublished)
{
    FiveSlotRing<int> ring;
    EXPECT_EQ (ring.current(), 0);

    ring.publish (1);
    ring.publish (2);
    EXPECT_EQ (ring.acquire(), 2);
    EXPECT_EQ (ring.acquire(), 2);
    EXPECT_EQ (ring.getReadIndex(), 1);

    ring.publish (3);
    EXPECT_EQ (ring.current(), 2);
    EXPECT_EQ (ring.acquire(), 3);
}

TEST_F (FiveSlotRings, WriterSkipsTheSlotTheReaderHolds)
{
    FiveSlotRing<int> ring;

    for (int i = 0; i < 3; ++i)
        ring.publish (i);

    EXPECT_EQ (ring.acquire(), 2); // reader holds slot 2

    for (int i = 3; i < 6; ++i)
        ring.publish (i); // slots 3, 4, 0

    ASSERT_EQ (ring.getWriteIndex(), 1);
    ring.publish (6); // fills slot 1, skips slot 2
    EXPECT_EQ (ring.getWriteIndex(), 3);
    EXPECT_EQ (ring.current(), 2);

    // However often the writer goes round, the held value stays as it was.
    for (int i = 7; i < 30; ++i)
    {
        ring.publish (i);
        EXPECT_NE (ring.getWriteIndex(), ring.getReadIndex());
    }

    EXPECT_EQ (ring.current(), 2);
    EXPECT_EQ (ring.acquire(), 29);
}

TEST_F (FiveSlotRings, ReaderGetsTheNewestRightAfterTheWriterSkippedItsSlot)
{
    FiveSlotRing<int> ring;

    for (int i = 0; i < 3; ++i)
        ring.publish (i);

    EXPECT_EQ (ring.acquire(), 2); // reader holds slot 2

    for (int i = 3; i < 7; ++i)
        ring.publish (i); // slots 3, 4, 0, 1; the last one skips slot 2

    ASSERT_EQ (ring.getWriteIndex(), 3);
    EXPECT_EQ (ring.acquire(), 6); // the slot before the write index is the reader's old one
}

TEST_F (FiveSlotRings, WriteFillsTheSlotInPlaceAndSeesWhatItHeldFivePublishesAgo)
{
    FiveSlotRing<std::vector<int>> ring;

    for (int i = 0; i < 5; ++i)
        ring.write ([i] (std::vector<int>& slot) { slot.assign (3, i); });

    std::vector<int> seen;
    ring.write ([&seen] (std::vector<int>& slot) {
        seen = slot;
        slot.assign (3, 5);
    });

    EXPECT_EQ (seen, std::vector<int> (3, 0));
    EXPECT_EQ (ring.acquire(), std::vector<int> (3, 5));
}

// A payload the writer fills word by word: a reader that ever got a slot while it was being
// filled, or that saw a held slot change, would find mixed words (and ThreadSanitizer reports the
// race itself).
struct Payload
{
    std::array<int, 32> words {};
};

void runStress (int numWriters, int publishesPerWriter)
{
    FiveSlotRing<Payload> ring;
    std::atomic<int> writersDone { 0 };
    std::atomic<int> nextValue { 1 };
    std::atomic<bool> torn { false };
    std::atomic<bool> wentBackwards { false };

    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
    {
        writers.emplace_back ([&] {
            for (int i = 0; i < publishesPerWriter; ++i)
            {
                ring.write ([&] (Payload& slot) {
                    // Values are drawn inside the writers' turn, so they reach the ring in order.
                    const auto value = nextValue.fetch_add (1);

                    for (auto& word : slot.words)
                        word = value;
                });
            }

            writersDone.fetch_add (1);
        });
    }

    std::thread reader ([&] {
        int last = 0;

        while (writersDone.load() < numWriters)
        {
            const auto& held = ring.acquire();
            const auto first = held.words[0];

            // Read the held slot several times: it must not change while it is held.
            for (int pass = 0; pass < 3; ++pass)
                for (auto word : held.words)
                    if (word != first)
                        torn = true;

            if (first < last)
                wentBackwards = true;

            last = first;
        }
    });

    for (auto& writer : writers)
        writer.join();

    reader.join();

    EXPECT_FALSE (torn.load());
    EXPECT_FALSE (wentBackwards.load());
    EXPECT_EQ (ring.acquire().words[0], numWriters * publishesPerWriter);
}

TEST_F (FiveSlotRings, ReaderNeverSeesASlotBeingFilledUnderOneWriter)
{
    runStress (1, 200000);
}

TEST_F (FiveSlotRings, WritersOnSeveralThreadsTakeTurns)
{
    runStress (3, 50000);
}
} // namespace
