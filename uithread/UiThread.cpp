#include "uithread/UiThread.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

namespace uithread {
namespace {

// Taken during static initialisation, which runs on the main thread before main().
const std::thread::id mainThread = std::this_thread::get_id();

} // namespace

bool OnUiThread()
{
    if (const QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == mainThread;
}

} // namespace uithread
