#pragma once
// A lock-free queue from exactly one producer thread to exactly one consumer
// thread (here: GUI thread to audio thread).
//
// Storage is fixed at construction; push, front and pop never allocate, lock
// or wait. The consumer may look at the front item and leave it queued.

#include <atomic>
#include <cstddef>
#include <vector>

template <typename T>
class SpscQueue {
public:
    /// `capacity` is rounded up to a power of two.
    explicit SpscQueue(size_t capacity)
    {
        size_t size = 1;
        while (size < capacity)
            size <<= 1;
        items_.resize(size);
        mask_ = size - 1;
    }

    /// Producer thread. False when the queue is full; the item is not stored.
    bool push(const T& item)
    {
        size_t tail = tail_.load(std::memory_order_relaxed);
        size_t head = head_.load(std::memory_order_acquire);
        if (tail - head > mask_)
            return false;
        items_[tail & mask_] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Consumer thread. The oldest item, or nullptr when the queue is empty.
    /// The pointer stays valid until pop().
    const T* front() const
    {
        size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return nullptr;
        return &items_[head & mask_];
    }

    /// Consumer thread. Removes the front item; the queue must not be empty.
    void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    size_t capacity() const { return mask_ + 1; }

private:
    std::vector<T> items_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};
