#pragma once
#include <QProcess>
#include <QString>

// A private X server (Xvfb) on the first display number nobody holds, stopped on destruction.
// display() is -1 when none could be started.
class XServer {
public:
    explicit XServer(const QString& program, const QString& screen = QStringLiteral("640x480x24"));
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    int display() const { return display_; }
    QString displayName() const { return QStringLiteral(":%1").arg(display_); }

private:
    bool waitForSocket(int n);
    void stop();

    QProcess process_;
    int display_ = -1;
};
