#pragma once
#include <cstddef>
#include <cstdint>
#include <future>

namespace gif {

// Work on fewer pixels than this costs more with a second thread than it saves.
constexpr int64_t TwoThreadsFromPixels = int64_t(1) << 20;

// Runs work(begin, end) over [0, n): with `parallel`, the second half on another thread while
// this one does the first; else all of it here. Returns once both halves are done, rethrowing
// what either threw. Work on independent items only: the halves share nothing else.
template <class Work>
void SplitInTwo(size_t n, bool parallel, const Work& work)
{
    if (!parallel || n < 2) {
        work(size_t(0), n);
        return;
    }
    const size_t half = n / 2;
    // Should the first half throw, the future's destructor still waits for the second.
    auto later = std::async(std::launch::async, [&work, half, n] { work(half, n); });
    work(size_t(0), half);
    later.get();
}

} // namespace gif
