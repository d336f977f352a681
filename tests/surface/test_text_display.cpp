#include "surface/Bitmap.h"
#include "support_fonts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

using namespace surface;

namespace {

// Every face the program offers, every style, drawn and hashed pixel by pixel.
QByteArray textHash()
{
    const QString sample = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789 \u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u20ac");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& family : InstalledPreferredFonts())
        for (int points : ListedSizes(family))
            for (int style = 0; style < 4; ++style) {
                FontSpec font;
                font.name = family;
                font.points = points;
                font.bold = style & 2;
                font.italic = style & 1;
                font.color = White;
                Bitmap b;
                b.setFont(font);
                b.setSize(b.textWidth(sample) + 6, GetFontMetrics(font).height + 4);
                b.setBrushColor(Black);
                b.fillRect({0, 0, b.width(), b.height()});
                b.textOut(3, 2, sample);
                const int size[2] = {b.width(), b.height()};
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
                for (int y = 0; y < b.height(); ++y)
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(b.scanLine(y)), b.width() * 4));
            }
    return hash.result().toHex();
}

// A private X server on the first display number nobody holds, stopped on destruction.
class XServer {
public:
    explicit XServer(const QString& program)
    {
        for (int n = 90; n < 200 && display_ < 0; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            process_.start(program, {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                     QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
            if (!process_.waitForStarted(5000))
                return;
            if (waitForSocket(n))
                display_ = n;
            else
                stop();  // lost the number to another server: try the next one
        }
    }
    ~XServer() { stop(); }
    int display() const { return display_; }

private:
    bool waitForSocket(int n)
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
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess process_;
    int display_ = -1;
};

} // namespace

// Run only as the child of the test below, on the display it chooses.
TEST(TextDisplay, DISABLED_PrintHash)
{
    const QByteArray hash = textHash();
    ASSERT_FALSE(hash.isEmpty());
    std::cout << "platform=" << QGuiApplication::platformName().toStdString() << " dpi=" << ScreenPixelsPerInch()
              << " hash=" << hash.toStdString() << std::endl;
}

TEST(TextDisplay, SamePixelsOffscreenAndUnderXvfb)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    const QByteArray offscreen = textHash();

    XServer server(xvfb);
    ASSERT_GE(server.display(), 0) << "Xvfb did not start";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(server.display()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TextDisplay.DISABLED_PrintHash"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();

    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("platform=(\\S+) dpi=(\\d+) hash=([0-9a-f]+)")).match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("xcb"));
    EXPECT_EQ(m.captured(2).toInt(), 96);
    EXPECT_EQ(m.captured(3).toLatin1(), offscreen);
}
