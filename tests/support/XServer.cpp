#include "support/XServer.h"

#include <QFileInfo>

XServer::XServer(const QString& program, const QString& screen)
{
    for (int n = 90; n < 200 && display_ < 0; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        process_.start(program, {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                 QStringLiteral("-screen"), QStringLiteral("0"), screen});
        if (!process_.waitForStarted(5000))
            return;
        if (waitForSocket(n))
            display_ = n;
        else
            stop();  // lost the number to another server: try the next one
    }
}

XServer::~XServer()
{
    stop();
}

bool XServer::waitForSocket(int n)
{
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
    for (int i = 0; i < 200; ++i) {
        if (process_.state() != QProcess::Running)
            return false;
        if (QFileInfo::exists(socket))
            return true;
        process_.waitForFinished(50);
    }
    return false;
}

void XServer::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}
