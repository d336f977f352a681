#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace gif {

// A vector of movable items that keeps its first N in itself and moves to the heap only beyond
// them: a frame's extension list, one or two blocks long, costs no allocation of its own.
template <class T, size_t N>
class InlineVector {
public:
    using const_iterator = const T*;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& back() { return data()[size_ - 1]; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }

    void reserve(size_t count)
    {
        if (count > N)
            MoveToHeap(count);
    }
    void push_back(T item)
    {
        if (size_ == N && !OnHeap())
            MoveToHeap(2 * N);
        if (OnHeap())
            heap_.push_back(std::move(item));
        else
            inline_[size_] = std::move(item);
        ++size_;
    }
    // The item moves out; what stays behind in the inline slots is a moved-from T.
    void pop_back()
    {
        --size_;
        if (OnHeap())
            heap_.pop_back();
        else
            inline_[size_] = T();
    }
    void erase(size_t i)
    {
        if (OnHeap()) {
            heap_.erase(heap_.begin() + ptrdiff_t(i));
        } else {
            for (size_t j = i; j + 1 < size_; ++j)
                inline_[j] = std::move(inline_[j + 1]);
            inline_[size_ - 1] = T();
        }
        --size_;
    }

private:
    bool OnHeap() const { return heap_.capacity() > 0; }
    T* data() { return OnHeap() ? heap_.data() : inline_.data(); }
    const T* data() const { return OnHeap() ? heap_.data() : inline_.data(); }
    void MoveToHeap(size_t capacity)
    {
        if (OnHeap()) {
            heap_.reserve(capacity);
            return;
        }
        heap_.reserve(std::max(capacity, N + 1));
        for (size_t j = 0; j < size_; ++j)
            heap_.push_back(std::move(inline_[j]));
        inline_ = {};
    }

    std::array<T, N> inline_{};
    std::vector<T> heap_;  // holds every item once it has capacity
    size_t size_ = 0;
};

} // namespace gif
