#pragma once
#include "sign/device/SignStats.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace gif {
class TGIFImage;
}

namespace sign {

// Measures built images on a thread of its own, one after another, and frees them there: the
// window's keystroke goes on to the preview without waiting for either. Only the newest image
// is measured: one that a newer one replaced before its turn is freed unmeasured, and the
// measuring of one under way stops when a newer one comes, so that a keystroke's stats never
// wait for those of the keystroke before. While a build is under way the measuring waits,
// leaving the processor to the build whose image will most likely stop it.
class StatsWorker {
public:
    // Runs on the worker thread with the generation given to Measure and its stats, or the
    // error that stopped the measuring.
    using Done = std::function<void(uint64_t generation, const std::optional<SignStats>& stats, const QString& error)>;

    explicit StatsWorker(Done done);
    // Finishes the measuring under way, frees what waits and joins the thread.
    ~StatsWorker();
    StatsWorker(const StatsWorker&) = delete;
    StatsWorker& operator=(const StatsWorker&) = delete;

    // Takes the image, which nothing else may touch any more.
    // Ends a pause.
    void Measure(uint64_t generation, std::unique_ptr<gif::TGIFImage> image, surface::Color signColor);
    // A build starts: the measuring under way waits within a few frames until Measure brings the
    // build's image or Resume says the build gave none.
    void Pause();
    void Resume();

private:
    struct Job {
        uint64_t generation = 0;
        std::unique_ptr<gif::TGIFImage> image;
        surface::Color color;
    };
    void Run();
    // Whether the measuring under way goes on; waits while paused.
    bool Proceed();

    Done done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;                              // guarded by mutex_
    std::vector<std::unique_ptr<gif::TGIFImage>> unused_;  // replaced before measured; mutex_
    bool stop_ = false;                                    // mutex_
    // Both set under mutex_, read without it on the fast path.
    std::atomic<bool> superseded_ = false;  // a newer image waits
    std::atomic<bool> paused_ = false;
    std::condition_variable resumed_;
    std::thread thread_;                                   // last: starts once the rest is set
};

} // namespace sign
