#pragma once

#include <cstdint>
#include <new>

#include "sound/SoundBlock.h"

// A double-ended queue of block pointers held in a ring of its own. It sits
// inside FCWaveChannel, which scenario modules read member by member, so its
// layout is fixed and independent of any C++ library: a pointer to the ring,
// its capacity, the index of the oldest entry, the number of entries and
// reserved words that keep the record at 40 bytes in the 32-bit host (the
// size the channel's queues always had there). The queue never owns the
// blocks; only reserve() and a push beyond the capacity allocate.
struct FCBlockQueue {
    SoundBlock** slots;
    uint32_t capacity;
    uint32_t head; // index of the front entry in slots
    uint32_t length;
    uint32_t reserved[6];

    FCBlockQueue()
        : slots(nullptr)
        , capacity(0)
        , head(0)
        , length(0)
        , reserved {}
    {
    }
    FCBlockQueue(const FCBlockQueue&) = delete;
    FCBlockQueue& operator=(const FCBlockQueue&) = delete;
    ~FCBlockQueue() { delete[] slots; }

    bool empty() const { return length == 0; }
    uint32_t size() const { return length; }
    SoundBlock* front() const { return length ? slots[head] : nullptr; }
    SoundBlock* back() const { return length ? slots[(head + length - 1) % capacity] : nullptr; }
    // Entry i from the front; null past the end.
    SoundBlock* operator[](uint32_t i) const { return i < length ? slots[(head + i) % capacity] : nullptr; }

    // Room for `wanted` entries without allocating again; false when memory
    // is short (the queue is unchanged then).
    bool reserve(uint32_t wanted)
    {
        if (wanted <= capacity)
            return true;
        SoundBlock** grown = new (std::nothrow) SoundBlock*[wanted];
        if (!grown)
            return false;
        for (uint32_t i = 0; i < length; ++i)
            grown[i] = slots[(head + i) % capacity];
        delete[] slots;
        slots = grown;
        capacity = wanted;
        head = 0;
        return true;
    }
    // False when the queue is full and cannot grow: the block is not queued.
    bool push_back(SoundBlock* block)
    {
        if (length == capacity && !reserve(capacity < 8 ? 8 : capacity * 2))
            return false;
        slots[(head + length) % capacity] = block;
        ++length;
        return true;
    }
    bool push_front(SoundBlock* block)
    {
        if (length == capacity && !reserve(capacity < 8 ? 8 : capacity * 2))
            return false;
        head = (head + capacity - 1) % capacity;
        slots[head] = block;
        ++length;
        return true;
    }
    SoundBlock* pop_front()
    {
        if (!length)
            return nullptr;
        SoundBlock* block = slots[head];
        head = (head + 1) % capacity;
        --length;
        return block;
    }
    SoundBlock* pop_back()
    {
        if (!length)
            return nullptr;
        --length;
        return slots[(head + length) % capacity];
    }
    // Forgets the entries (the blocks are the caller's).
    void clear()
    {
        head = 0;
        length = 0;
    }
    // Lets go of the ring without freeing it: for a queue that another
    // thread may still be reading when its owner goes away.
    void abandon()
    {
        slots = nullptr;
        capacity = head = length = 0;
    }
};
