/*
 * Checks OnUiThread on the thread running the tests, on a standard thread and on a QThread; both
 * flags start true, so a thread that never ran would fail.
 */
#include "uithread/UiThread.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

TEST(UiThread, OnlyTheApplicationsThreadIsTheUiThread)
{
    EXPECT_TRUE(uithread::OnUiThread());

    bool onStandardThread = true;
    std::thread([&] { onStandardThread = uithread::OnUiThread(); }).join();
    EXPECT_FALSE(onStandardThread);

    bool onQtThread = true;
    std::unique_ptr<QThread> thread(QThread::create([&] { onQtThread = uithread::OnUiThread(); }));
    thread->start();
    thread->wait();
    EXPECT_FALSE(onQtThread);
}

} // namespace
