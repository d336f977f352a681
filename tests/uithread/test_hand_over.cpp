/*
 * Exercises the hand-over queue with the test's own thread as the UI thread and std::thread
 * workers as senders. Some tests wait in PumpUntil, some call ServePendingHandOvers themselves,
 * and the last two leave the serving to a Qt event loop. A worker inside SendToUiThread cannot
 * finish until its call has run, so such a worker is joined only after serving, while one that
 * merely posts can be joined first. Logs and counters changed by handed-over calls need no lock,
 * because those calls run on the test's thread.
 */
#include "support/PumpUntil.h"
#include "uithread/HandOver.h"
#include "uithread/UiThread.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(HandOver, SentCallsRunOnTheUiThreadInOrderWhileTheSenderWaits)
{
    constexpr int perWorker = 200;
    std::vector<std::pair<int, int>> log;  // (worker, call), UI thread only
    std::atomic<int> offUiThread{0};
    std::atomic<int> notYetRun{0};
    std::atomic<int> finished{0};
    auto work = [&](int worker) {
        for (int i = 0; i < perWorker; ++i) {
            // A local captured by reference is enough, as the send does not return before the call
            // has run; a send that returned early would leave it false and be counted in
            // notYetRun.
            bool ran = false;
            uithread::SendToUiThread([&] {
                offUiThread += uithread::OnUiThread() ? 0 : 1;
                log.emplace_back(worker, i);
                ran = true;
            });
            notYetRun += ran ? 0 : 1;
        }
        ++finished;
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    // Joining before this would deadlock: both workers wait for calls that only this thread can
    // run.
    ASSERT_TRUE(PumpUntil([&] { return finished == 2; }));
    first.join();
    second.join();

    EXPECT_EQ(offUiThread, 0);
    EXPECT_EQ(notYetRun, 0);
    ASSERT_EQ(log.size(), size_t(2 * perWorker));
    // The two workers may interleave freely, but each one's calls must come in order. The log
    // (0,0), (1,0), (0,1) passes, taking next from {0,0} through {1,0} and {1,1} to {2,1}.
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
            uithread::SendToUiThread([] { throw std::runtime_error("frame failed"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        // A second send shows that the queue is still served after a call has thrown.
        uithread::SendToUiThread([&] { ++ranAfter; });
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
        uithread::PostToUiThread([&] { log.push_back("first post"); });
        uithread::PostToUiThread([&] { log.push_back("second post"); });
        posted = true;
        uithread::SendToUiThread([&] { log.push_back("send"); });
    });
    // Nothing is served until both posts have returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // This loop yields without running events or serving, so a post that waited for its call would
    // leave posted false until the deadline.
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
            uithread::SendToUiThread([&] { ++ran; });
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        const int before = ran;
        if (!uithread::ServePendingHandOvers())
            std::this_thread::yield();
        // Each send blocks, so the single worker never has more than one job queued. A serve that
        // ran until the queue was empty could also pick up the next send of the worker it had just
        // released, and this maximum would exceed 1.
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
        uithread::PostToUiThread([&] {
            log.push_back("outer starts");
            // The outer serve counted two jobs. This nested one finds "inner" left, runs it and
            // returns true; the outer loop then meets an empty queue on its second round and
            // stops.
            EXPECT_TRUE(uithread::ServePendingHandOvers());  // as a stop waiting for players does
            log.push_back("outer ends");
        });
        uithread::PostToUiThread([&] { log.push_back("inner"); });
    });
    poster.join();
    EXPECT_TRUE(uithread::ServePendingHandOvers());
    EXPECT_EQ(log, (std::vector<std::string>{"outer starts", "inner", "outer ends"}));
    EXPECT_FALSE(uithread::ServePendingHandOvers());
}

TEST(HandOver, CallsFromTheUiThreadRunAtOnce)
{
    int ran = 0;
    // Queued instead, this send would wait forever for the very thread it blocks.
    uithread::SendToUiThread([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    uithread::PostToUiThread([&] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(uithread::ServePendingHandOvers());
}

TEST(HandOver, OnlyTheUiThreadServes)
{
    bool ran = false;
    // Starts as true, so that only the refused serve can make it false.
    bool servedElsewhere = true;
    std::thread poster([&] { uithread::PostToUiThread([&] { ran = true; }); });
    poster.join();
    std::thread other([&] { servedElsewhere = uithread::ServePendingHandOvers(); });
    other.join();
    EXPECT_FALSE(servedElsewhere);
    EXPECT_FALSE(ran);
    // The refused serve left the post in the queue, so it is still there to run.
    EXPECT_TRUE(uithread::ServePendingHandOvers());
    EXPECT_TRUE(ran);
}

TEST(HandOver, TheEventLoopServesSendsAndPosts)
{
    QEventLoop loop;
    bool timedOut = false;
    QTimer::singleShot(20'000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    bool ranOnUi = false;
    std::thread worker([&] {
        uithread::SendToUiThread([&] { ranOnUi = uithread::OnUiThread(); });
        // Queued behind the send, so the loop cannot quit through it before ranOnUi is set.
        uithread::PostToUiThread([&] { loop.quit(); });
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
    // Fires once box.exec() runs its event loop, so the worker starts when the box is already up.
    QTimer::singleShot(0, &box, [&] {
        worker = std::thread([&] {
            for (int i = 0; i < 20; ++i)
                uithread::SendToUiThread([&] { ranUnderTheBox.push_back(QApplication::activeModalWidget() == &box); });
            uithread::PostToUiThread([&] { box.accept(); });
        });
    });
    // Ends a stuck box with Rejected, which the check of the result then reports.
    QTimer::singleShot(20'000, &box, &QDialog::reject);
    const int result = box.exec();
    worker.join();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(ranUnderTheBox, std::vector<bool>(20, true));
}

} // namespace
