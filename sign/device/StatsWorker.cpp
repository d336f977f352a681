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
    thread_.join();
}

void StatsWorker::Measure(uint64_t generation, std::unique_ptr<gif::TGIFImage> image, surface::Color signColor)
{
    {
        std::lock_guard lock(mutex_);
        if (next_)
            unused_.push_back(std::move(next_->image));
        next_ = Job{generation, std::move(image), signColor};
        superseded_ = true;
    }
    wake_.notify_one();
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
        unused.clear();
        if (!job)
            continue;
        std::optional<SignStats> stats;
        QString error;
        try {
            stats = MeasureSign(*job->image, job->color, superseded_);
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
