// The window's measuring thread: what it reports is what measuring on the caller's thread gives;
// when images come faster than they are measured, the newest is always measured and the ones it
// replaced, waiting or under way, are freed unreported; a build pauses the measuring under way;
// closing with work waiting ends without it and frees everything.
// Run under the thread checker too, since the window hands images to it from its own thread.
#include "sign/device/SignStats.h"
#include "sign/device/StatsWorker.h"
#include "sign/support_shipped_font.h"

#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sign::testing {
namespace {

using namespace std::chrono_literals;

// A sign colour other than the default, so the colour given reaches the writer.
constexpr surface::Color Amber{255, 191, 0};

// What the worker reported, in the order it reported it.
struct Reports {
    struct Report {
        uint64_t generation = 0;
        std::optional<SignStats> stats;
        QString error;
    };

    StatsWorker::Done Sink()
    {
        return [this](uint64_t generation, const std::optional<SignStats>& stats, const QString& error) {
            std::lock_guard lock(mutex);
            list.push_back({generation, stats, error});
            changed.notify_all();
        };
    }
    // Waits up to 60 s for a report of the generation.
    bool WaitFor(uint64_t generation)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [&] {
            for (const Report& r : list)
                if (r.generation == generation)
                    return true;
            return false;
        });
    }
    std::vector<Report> Copy()
    {
        std::lock_guard lock(mutex);
        return list;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Report> list;
};

class StatsWorkerTest : public ShippedFont {
protected:
    // Each text gives a different file, so a report shows which image it measured.
    static std::unique_ptr<gif::TGIFImage> Built(const QString& text)
    {
        return BuildSign(ShippedFontSign(QStringLiteral("Rotate"), 2, 1, text));
    }
    static QString TextOf(int n) { return QStringLiteral("Message %1 ").arg(n).repeated(1 + n % 3); }
};

void ExpectSame(const SignStats& a, const SignStats& b)
{
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.shortestDelay, b.shortestDelay);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.bytes, b.bytes);
}

TEST_F(StatsWorkerTest, ReportsWhatMeasuringHereGivesAndAlwaysTheNewestOfABurst)
{
    constexpr int Count = 12;
    std::map<uint64_t, SignStats> expected;
    std::vector<std::unique_ptr<gif::TGIFImage>> images;
    for (int n = 1; n <= Count; ++n) {
        images.push_back(Built(TextOf(n)));
        expected[n] = MeasureSign(*images.back(), Amber);
    }

    Reports reports;
    {
        StatsWorker worker(reports.Sink());
        for (int n = 1; n <= Count; ++n)
            worker.Measure(n, std::move(images[n - 1]), Amber);
        ASSERT_TRUE(reports.WaitFor(Count)) << "the newest image was never measured";
    }

    const std::vector<Reports::Report> got = reports.Copy();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().generation, uint64_t(Count));
    uint64_t previous = 0;
    for (const Reports::Report& r : got) {
        SCOPED_TRACE(r.generation);
        EXPECT_GT(r.generation, previous) << "reports come in the order the images were given";
        previous = r.generation;
        ASSERT_TRUE(r.stats) << r.error.toStdString();
        ExpectSame(*r.stats, expected.at(r.generation));
    }
}

TEST_F(StatsWorkerTest, ImagesReplacedWhileOneIsMeasuredAreNeverMeasuredAndClosingEndsTheWork)
{
    Reports reports;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool firstEntered = false, released = false;
    StatsWorker::Done sink = reports.Sink();
    auto worker = std::make_unique<StatsWorker>([&](uint64_t generation, const std::optional<SignStats>& stats,
                                                    const QString& error) {
        sink(generation, stats, error);
        if (generation != 1)
            return;
        // Holds the worker inside its first report while the test gives it more images.
        std::unique_lock lock(gateMutex);
        firstEntered = true;
        gateChanged.notify_all();
        gateChanged.wait(lock, [&] { return released; });
    });

    worker->Measure(1, Built(TextOf(1)), surface::White);
    {
        std::unique_lock lock(gateMutex);
        ASSERT_TRUE(gateChanged.wait_for(lock, 60s, [&] { return firstEntered; }));
    }
    for (int n = 2; n <= 6; ++n)
        worker->Measure(n, Built(TextOf(n)), surface::White);
    std::thread closer([&] { worker.reset(); });
    {
        std::lock_guard lock(gateMutex);
        released = true;
    }
    gateChanged.notify_all();
    closer.join();

    // 2 to 5 were replaced before their turn; 6 is measured only if it was taken before the
    // close began. The address sanitizer's leak check sees that the rest were freed.
    const std::vector<Reports::Report> got = reports.Copy();
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].generation, 1u);
    if (got.size() > 1) {
        EXPECT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1].generation, 6u);
    }
}

// Holds an image's measuring at its start, as if it were long, until released. It outlives the
// worker that measures the image, so declare it first.
class Gate {
public:
    void HoldAtStart(gif::TGIFImage& image)
    {
        image.OnProgress = [this](int, const QString&) { Enter(); };
    }
    bool WaitEntered()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return entered_; });
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    void Enter()
    {
        std::unique_lock lock(mutex_);
        if (entered_)
            return;
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

TEST_F(StatsWorkerTest, ANewerImageStopsTheMeasuringUnderWayWhichIsNeverReported)
{
    // Image 1 holds its measuring at the start, as if it were long, until image 2 is given.
    Gate gate;
    std::unique_ptr<gif::TGIFImage> first = Built(TextOf(1));
    gate.HoldAtStart(*first);
    std::unique_ptr<gif::TGIFImage> second = Built(TextOf(2));
    const SignStats expected = MeasureSign(*second, Amber);

    Reports reports;
    StatsWorker worker(reports.Sink());
    worker.Measure(1, std::move(first), Amber);
    ASSERT_TRUE(gate.WaitEntered());
    worker.Measure(2, std::move(second), Amber);
    gate.Release();
    ASSERT_TRUE(reports.WaitFor(2));

    const std::vector<Reports::Report> got = reports.Copy();
    ASSERT_EQ(got.size(), 1u) << "the stale image was measured to the end and reported";
    ASSERT_TRUE(got[0].stats) << got[0].error.toStdString();
    ExpectSame(*got[0].stats, expected);
}

// A build pauses the measuring under way: a build that fails resumes it, to the end; one that
// gives an image stops it, and the new image is measured although nothing resumed.
TEST_F(StatsWorkerTest, AMeasuringPausedForABuildGoesOnWhenResumedAndStopsForTheBuildsImage)
{
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "the build gives an image" : "the build fails");
        Gate gate;
        std::unique_ptr<gif::TGIFImage> first = Built(TextOf(1));
        const SignStats firstExpected = MeasureSign(*first, Amber);
        gate.HoldAtStart(*first);
        std::unique_ptr<gif::TGIFImage> second = Built(TextOf(2));
        const SignStats secondExpected = MeasureSign(*second, Amber);

        Reports reports;
        StatsWorker worker(reports.Sink());
        worker.Measure(1, std::move(first), Amber);
        ASSERT_TRUE(gate.WaitEntered());
        worker.Pause();
        gate.Release();
        const uint64_t wanted = built ? 2 : 1;
        if (built)
            worker.Measure(2, std::move(second), Amber);
        else
            worker.Resume();
        ASSERT_TRUE(reports.WaitFor(wanted));

        const std::vector<Reports::Report> got = reports.Copy();
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(got[0].stats) << got[0].error.toStdString();
        ExpectSame(*got[0].stats, built ? secondExpected : firstExpected);
    }
}

TEST_F(StatsWorkerTest, AnImageThatCannotBeWrittenIsReportedAsAnError)
{
    Reports reports;
    StatsWorker worker(reports.Sink());
    worker.Measure(7, std::make_unique<gif::TGIFImage>(), surface::White);
    ASSERT_TRUE(reports.WaitFor(7));
    const Reports::Report r = reports.Copy().back();
    EXPECT_FALSE(r.stats);
    EXPECT_FALSE(r.error.isEmpty());
}

} // namespace
} // namespace sign::testing
