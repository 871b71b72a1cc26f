#pragma once
// A first-in first-out ring of fixed capacity for one thread.
//
// All storage is taken at construction, so pushing and popping never
// allocate: safe on the audio thread.

#include <cstddef>
#include <vector>

template <typename T>
class BoundedFifo {
public:
    explicit BoundedFifo(size_t capacity) : items_(capacity) {}

    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == items_.size(); }
    size_t size() const { return count_; }

    /// False, and nothing stored, when the ring is full.
    bool push(const T& item)
    {
        if (full())
            return false;
        items_[(head_ + count_) % items_.size()] = item;
        ++count_;
        return true;
    }

    const T& front() const { return items_[head_]; }

    void pop()
    {
        head_ = (head_ + 1) % items_.size();
        --count_;
    }

private:
    std::vector<T> items_;
    size_t head_ = 0;
    size_t count_ = 0;
};
