/*
 * Checks that text comes out pixel for pixel the same on Qt's offscreen platform and on an X
 * server. The test process hashes its own drawing, then starts its executable again on an Xvfb
 * display, where the disabled test draws the same samples and prints platform, dpi and hash on one
 * line for the parent to parse. A second process is needed because a QGuiApplication keeps the
 * platform it was created with.
 */
#include "surface/Bitmap.h"
#include "support/XServer.h"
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
    const QString sample = QStringLiteral(
        "The quick brown fox jumps over the lazy dog 0123456789 \u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u20ac");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& family : InstalledPreferredFonts())
        for (int points : ListedSizes(family))
            for (int style = 0; style < 4; ++style) {
                FontSpec font;
                font.name = family;
                font.points = points;
                // Bit 1 is bold and bit 0 italic, so 0 to 3 give plain, italic, bold and bold
                // italic.
                font.bold = style & 2;
                font.italic = style & 1;
                font.color = White;
                Bitmap b;
                b.SetFont(font);
                // Drawing at (3, 2) in a bitmap 6 wider and 4 higher than the text leaves 3 pixels
                // at each side and 2 above and below.
                b.SetSize(b.TextWidth(sample) + 6, GetFontMetrics(font).height + 4);
                b.SetBrushColor(Black);
                b.FillRect({0, 0, b.Width(), b.Height()});
                b.TextOut(3, 2, sample);
                // The size goes in first: a 2x3 and a 3x2 bitmap, both all black, would otherwise
                // feed the hash the same bytes.
                const int size[2] = {b.Width(), b.Height()};
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
                for (int y = 0; y < b.Height(); ++y)
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(b.ScanLine(y)), b.Width() * 4));
            }
    return hash.result().toHex();
}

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
    // main() falls back to offscreen only when this variable is empty, so the child keeps xcb.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(server.display()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TextDisplay.DISABLED_PrintHash"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();

    // Searched for within the whole output, since gtest prints its own lines around it.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("platform=(\\S+) dpi=(\\d+) hash=([0-9a-f]+)")).match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("xcb"));
    // Compared apart from the hash, so that a differing resolution shows up as such.
    EXPECT_EQ(m.captured(2).toInt(), 96);
    EXPECT_EQ(m.captured(3).toLatin1(), offscreen);
}
