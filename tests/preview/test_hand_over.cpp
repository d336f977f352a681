/*
 * Tests passing calls from worker threads to the UI thread, where SendToUiThread waits until its
 * call has run and PostToUiThread only queues it. The test body runs on the UI thread, so a
 * worker's call runs only when the test serves the queue, through PumpUntil, ServePendingHandOvers
 * or a Qt event loop. A worker that sends must therefore be served before it is joined, or both
 * threads would wait for each other; one that only posts can be joined first.
 */
#include "support_player.h"
#include "surface/HandOver.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

bool onUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(HandOver, SentCallsRunOnTheUiThreadInOrderWhileTheSenderWaits)
{
    constexpr int perWorker = 200;
    std::vector<std::pair<int, int>> log;  // (worker, call), UI thread only
    std::atomic<int> offUiThread{0};
    std::atomic<int> notYetRun{0};
    std::atomic<int> finished{0};
    auto work = [&](int worker) {
        for (int i = 0; i < perWorker; ++i) {
            // Set by the call and read right after the send returns, so a value still false would
            // mean that the sender had not waited.
            bool ran = false;
            surface::SendToUiThread([&] {
                offUiThread += onUiThread() ? 0 : 1;
                log.emplace_back(worker, i);
                ran = true;
            });
            notYetRun += ran ? 0 : 1;
        }
        ++finished;
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    ASSERT_TRUE(PumpUntil([&] { return finished == 2; }));
    first.join();
    second.join();

    EXPECT_EQ(offUiThread, 0);
    EXPECT_EQ(notYetRun, 0);
    ASSERT_EQ(log.size(), size_t(2 * perWorker));
    // One counter per worker: calls of the same worker must arrive as 0, 1, 2 and so on, while the
    // two workers may interleave in any way.
    int next[2] = {0, 0};
    for (const auto& [worker, call] : log)
        EXPECT_EQ(call, next[worker]++) << "worker " << worker;
}

TEST(HandOver, AnExceptionOfASentCallReachesTheSender)
{
    std::string caught;
    std::atomic<bool> done{false};
    int ranAfter = 0;
    std::thread worker([&] {
        try {
            surface::SendToUiThread([] { throw std::runtime_error("frame failed"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        // A second send after the failed one shows that an exception does not stop the queue or
        // the worker.
        surface::SendToUiThread([&] { ++ranAfter; });
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(caught, "frame failed");
    EXPECT_EQ(ranAfter, 1);
}

TEST(HandOver, APostReturnsAtOnceAndKeepsItsPlaceInTheQueue)
{
    std::vector<std::string> log;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        surface::PostToUiThread([&] { log.push_back("first post"); });
        surface::PostToUiThread([&] { log.push_back("second post"); });
        posted = true;
        surface::SendToUiThread([&] { log.push_back("send"); });
    });
    // Nothing is served until both posts have returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Spins without pumping: a post that waited for its call would never set the flag, and the
    // loop would run into its deadline.
    while (!posted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(PumpUntil([&] { return log.size() == 3; }));
    worker.join();
    EXPECT_EQ(log, (std::vector<std::string>{"first post", "second post", "send"}));
}

TEST(HandOver, AServeRunsOnlyWhatWasPendingWhenItStarted)
{
    // A worker that hands over again the moment its call returns must not keep the UI thread
    // inside one serve.
    constexpr int calls = 300;
    int ran = 0;
    int mostInOneServe = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < calls; ++i)
            surface::SendToUiThread([&] { ++ran; });
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        const int before = ran;
        // A sending worker has at most one call pending. The next one it sends while this serve
        // runs must be left for a later serve, so ran may grow by 1 per round at most.
        if (!surface::ServePendingHandOvers())
            std::this_thread::yield();
        mostInOneServe = std::max(mostInOneServe, ran - before);
    }
    worker.join();
    EXPECT_EQ(ran, calls);
    EXPECT_EQ(mostInOneServe, 1);
}

TEST(HandOver, ACallMayServeTheQueueItself)
{
    std::vector<std::string> log;
    std::thread poster([&] {
        surface::PostToUiThread([&] {
            log.push_back("outer starts");
            EXPECT_TRUE(surface::ServePendingHandOvers());  // as a stop waiting for players does
            log.push_back("outer ends");
        });
        surface::PostToUiThread([&] { log.push_back("inner"); });
    });
    poster.join();
    // Both posts are queued by now. The serve inside the first call takes the second, so "inner"
    // is logged before "outer ends" and the queue is empty afterwards.
    EXPECT_TRUE(surface::ServePendingHandOvers());
    EXPECT_EQ(log, (std::vector<std::string>{"outer starts", "inner", "outer ends"}));
    EXPECT_FALSE(surface::ServePendingHandOvers());
}

TEST(HandOver, CallsFromTheUiThreadRunAtOnce)
{
    int ran = 0;
    surface::SendToUiThread([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    surface::PostToUiThread([&] { ++ran; });
    EXPECT_EQ(ran, 2);
    // Both calls ran directly instead of passing through the queue, so there is nothing left to
    // serve.
    EXPECT_FALSE(surface::ServePendingHandOvers());
}

TEST(HandOver, OnlyTheUiThreadServes)
{
    bool ran = false;
    // Starts as true so that the false expected below can only come from the call on the other
    // thread.
    bool servedElsewhere = true;
    std::thread poster([&] { surface::PostToUiThread([&] { ran = true; }); });
    poster.join();
    std::thread other([&] { servedElsewhere = surface::ServePendingHandOvers(); });
    other.join();
    EXPECT_FALSE(servedElsewhere);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(surface::ServePendingHandOvers());
    EXPECT_TRUE(ran);
}

TEST(HandOver, TheEventLoopServesSendsAndPosts)
{
    QEventLoop loop;
    bool timedOut = false;
    // A fallback that ends the loop after 20 seconds if the hand-overs are not served, so the test
    // fails instead of hanging.
    QTimer::singleShot(20'000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    bool ranOnUi = false;
    std::thread worker([&] {
        surface::SendToUiThread([&] { ranOnUi = onUiThread(); });
        surface::PostToUiThread([&] { loop.quit(); });
    });
    loop.exec();
    worker.join();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(ranOnUi);
}

TEST(HandOver, AModalBoxKeepsServing)
{
    QDialog box;
    box.setModal(true);
    std::vector<bool> ranUnderTheBox;
    std::thread worker;
    // A zero timer fires only once the event loop of exec is running, so the worker's calls arrive
    // while the box is open.
    QTimer::singleShot(0, &box, [&] {
        worker = std::thread([&] {
            for (int i = 0; i < 20; ++i)
                surface::SendToUiThread([&] { ranUnderTheBox.push_back(QApplication::activeModalWidget() == &box); });
            // Queued after the 20 sends have returned, so the box closes only when they have all
            // run. If they stall, the timer below rejects the box and the result differs.
            surface::PostToUiThread([&] { box.accept(); });
        });
    });
    QTimer::singleShot(20'000, &box, &QDialog::reject);
    const int result = box.exec();
    worker.join();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(ranUnderTheBox, std::vector<bool>(20, true));
}

} // namespace
