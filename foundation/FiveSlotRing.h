#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace Kelvra
{
/** Hands the newest of a series of values from writers to one reader (normally the audio thread)
    without locking or allocating on the reader's side.

    Five slots and three indices: `writeIndex` names the slot the next publish fills, `readIndex`
    the slot the reader holds (-1 before its first claim), and the newest index the slot published
    last (-1 before the first publish). A publish fills the slot at `writeIndex`, makes it the
    newest and moves `writeIndex` on to the next slot, skipping the one the reader holds; the
    reader claims the newest slot. (The slot before `writeIndex` is not always the newest: when the
    writer skipped the reader's slot, it is the reader's own, older one.) All indices live in one
    atomic word and every change of them is a single compare-and-swap, so `writeIndex` never equals
    `readIndex` or the newest index: whatever the interleaving, the reader can never hold the slot a
    writer is filling, and a slot the reader holds stays untouched until it claims another one.

    Writers may call from several threads (never the audio thread); they are serialised by a lock
    that the reader never takes. */
template <typename T>
class FiveSlotRing
{
public:
    static constexpr int numSlots = 5;

    FiveSlotRing() = default;

    /** Any thread but the reader's: moves `value` into the slot at `writeIndex` and makes it the
        newest. The slot's previous value is released on the calling thread. */
    void publish (T value)
    {
        write ([&value] (T& slot) { slot = std::move (value); });
    }

    /** Any thread but the reader's: lets `fill` write the slot at `writeIndex` in place (it sees
        the value that slot held five publishes ago), then makes it the newest. */
    template <typename Fill>
    void write (Fill&& fill)
    {
        const std::lock_guard<std::mutex> guard (writerLock);

        auto state = indices.load (std::memory_order_acquire);
        fill (slots[(size_t) writeOf (state)]);

        for (;;)
        {
            auto next = writeOf (state);

            do
                next = next == numSlots - 1 ? 0 : next + 1;
            while (next == readOf (state));

            if (indices.compare_exchange_weak (state, pack (next, readOf (state), writeOf (state)),
                                               std::memory_order_acq_rel, std::memory_order_acquire))
                return;
        }
    }

    /** Reader thread only: claims the newest published slot and returns its value, which stays
        valid and unchanged until the next call. Before any publish it is a default value (no slot
        is claimed then). Never blocks; it only retries when a publish completed in between. */
    T& acquire() noexcept
    {
        auto state = indices.load (std::memory_order_acquire);

        for (;;)
        {
            const auto newest = newestOf (state);

            if (newest < 0)
                return unclaimed;

            // The newest slot is the one held already: nothing to claim.
            if (newest == readOf (state))
                return slots[(size_t) newest];

            if (indices.compare_exchange_weak (state, pack (writeOf (state), newest, newest),
                                               std::memory_order_acq_rel, std::memory_order_acquire))
                return slots[(size_t) newest];
        }
    }

    /** Reader thread only: the value of the slot claimed last (a default value before the first
        claim) without claiming a newer one. */
    T& current() noexcept
    {
        const auto r = readOf (indices.load (std::memory_order_acquire));
        return r < 0 ? unclaimed : slots[(size_t) r];
    }

    /** The slot the next publish fills (0 to 4). */
    int getWriteIndex() const noexcept { return writeOf (indices.load (std::memory_order_acquire)); }

    /** The slot the reader holds (0 to 4), or -1 before its first claim. */
    int getReadIndex() const noexcept { return readOf (indices.load (std::memory_order_acquire)); }

private:
    // writeIndex in the low byte, readIndex + 1 in the next one, the newest index + 1 above.
    static constexpr uint32_t pack (int write, int read, int newest) noexcept
    {
        return (uint32_t) write | ((uint32_t) (read + 1) << 8) | ((uint32_t) (newest + 1) << 16);
    }
    static constexpr int writeOf (uint32_t state) noexcept { return (int) (state & 0xffu); }
    static constexpr int readOf (uint32_t state) noexcept { return (int) ((state >> 8) & 0xffu) - 1; }
    static constexpr int newestOf (uint32_t state) noexcept { return (int) ((state >> 16) & 0xffu) - 1; }

    std::array<T, numSlots> slots {};
    T unclaimed {}; // what `current` gives before the first claim; no writer touches it
    std::atomic<uint32_t> indices { pack (0, -1, -1) };
    std::mutex writerLock;

    FiveSlotRing (const FiveSlotRing&) = delete;
    FiveSlotRing& operator= (const FiveSlotRing&) = delete;
};
} // namespace Kelvra
