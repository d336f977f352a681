/*
 * Runs image measurements on a background thread that holds at most one waiting job. Measure
 * replaces that job and flags the running one as superseded; Run takes the job, and its encoder
 * calls Proceed before each write to learn whether to wait, go on or give up.
 */
#include "sign/device/StatsWorker.h"

#include "gif/GIFImage.h"

#include <exception>

namespace sign {

StatsWorker::StatsWorker(Done done) : done_(std::move(done)), thread_([this] { Run(); }) {}

StatsWorker::~StatsWorker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    // A paused measuring sleeps on this second condition; without the wake-up, join would never
    // return.
    resumed_.notify_all();
    thread_.join();
}

void StatsWorker::Measure(uint64_t generation, std::unique_ptr<gif::TGIFImage> image, surface::Color signColor)
{
    {
        std::lock_guard lock(mutex_);
        // Set aside rather than destroyed here, so the worker pays for freeing it and not the
        // caller.
        if (next_)
            unused_.push_back(std::move(next_->image));
        next_ = Job{generation, std::move(image), signColor};
        superseded_ = true;
        paused_ = false;
    }
    wake_.notify_one();
    resumed_.notify_all();
}

void StatsWorker::Pause()
{
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void StatsWorker::Resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    resumed_.notify_all();
}

bool StatsWorker::Proceed()
{
    if (!paused_.load(std::memory_order_relaxed) && !superseded_.load(std::memory_order_relaxed))
        return true;
    std::unique_lock lock(mutex_);
    resumed_.wait(lock, [this] { return !paused_ || superseded_ || stop_; });
    // A stop alone still gives true, so the measuring under way runs to its end during
    // destruction.
    return !superseded_;
}

void StatsWorker::Run()
{
    for (;;) {
        std::optional<Job> job;
        std::vector<std::unique_ptr<gif::TGIFImage>> unused;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || next_ || !unused_.empty(); });
            unused.swap(unused_);
            if (!stop_) {
                job.swap(next_);
                // Cleared under the same lock that takes the job; left set, it would make the new
                // job cancel itself.
                superseded_ = false;
            } else if (next_) {
                unused.push_back(std::move(next_->image));
            }
            if (stop_ && !job) {
                next_.reset();
                lock.unlock();
                unused.clear();
                return;
            }
        }
        // Done without the lock, so Measure and Pause are not held up by the freeing.
        unused.clear();
        if (!job)
            continue;
        std::optional<SignStats> stats;
        QString error;
        try {
            stats = MeasureSign(*job->image, job->color, [this] { return Proceed(); });
            if (!stats)
                continue;  // a newer image is next: its stats are the ones wanted
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        // Freeing thousands of frames is left until the stats are on their way.
        done_(job->generation, stats, error);
    }
}

} // namespace sign
