#include "support/XServer.h"

#include <QFileInfo>

XServer::XServer(const QString& program, const QString& screen)
{
    // The server picks a free display number itself and prints it, so two tests starting
    // servers at the same moment can never share one. Without -noreset the server resets when
    // its last client leaves and drops every connection still being set up: a slow program
    // connecting while a quick tool's query ends would find no display.
    process_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                             QStringLiteral("0"), screen});
    if (!process_.waitForStarted(5000))
        return;
    QByteArray printed;
    for (int i = 0; i < 200 && !printed.contains('\n') && process_.state() == QProcess::Running; ++i) {
        process_.waitForReadyRead(50);
        printed += process_.readAllStandardOutput();
    }
    bool ok = false;
    const int n = printed.trimmed().toInt(&ok);
    if (ok && waitForSocket(n))
        display_ = n;
    else
        stop();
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
