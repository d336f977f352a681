// `cmake --install` into a fresh prefix: the program, a valid desktop entry naming it and its
// icon, the icon, and a manual page that man renders without a warning.
#include "support_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace app::testing {
namespace {

// The value of a key of the desktop entry's main group.
QString EntryValue(const QString& entry, const QString& key)
{
    const auto match = QRegularExpression(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption)
                           .match(entry);
    return match.hasMatch() ? match.captured(1) : QString();
}

TEST(InstallTest, PutsTheProgramItsDesktopEntryIconAndManualPage)
{
    for (const char* tool : {"cmake", "desktop-file-validate", "man"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            << tool << " is not installed (tools/install-deps.sh installs it)";
    QProcessEnvironment env = NoDisplayEnvironment();

    // The program is built at <build>/app/marquell.
    const QString buildDir = QFileInfo(QStringLiteral(MARQUELL_PROGRAM)).dir().filePath(QStringLiteral(".."));
    QTemporaryDir prefix;
    const Outcome install = RunProgram(
        QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"), prefix.path()},
        {}, env);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    const QDir root(prefix.path());

    const QString program = root.filePath(QStringLiteral("bin/marquell"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const Outcome version = RunProgram(program, {QStringLiteral("--version")}, {}, env);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith("marquell ")) << version.out.toStdString();

    const QString desktop = root.filePath(QStringLiteral("share/applications/marquell.desktop"));
    const Outcome validate = RunProgram(QStringLiteral("desktop-file-validate"), {desktop}, {}, env);
    EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString() << validate.err.toStdString();
    EXPECT_EQ((QString::fromUtf8(validate.out) + validate.err).toStdString(), "")
        << "desktop-file-validate has remarks";
    QFile entryFile(desktop);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(entryFile.readAll());
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Exec")), QStringLiteral("marquell"));
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Icon")), QStringLiteral("marquell"));

    // The icon the entry names, in the theme every desktop falls back to, a well-formed SVG.
    QFile icon(root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/marquell.svg")));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly)) << icon.fileName().toStdString();
    QXmlStreamReader svg(&icon);
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), QStringLiteral("svg"));
    while (!svg.atEnd())
        svg.readNext();
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();

    const QString page = root.filePath(QStringLiteral("share/man/man1/marquell.1"));
    ASSERT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const Outcome man =
        RunProgram(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page}, {}, env);
    EXPECT_EQ(man.exitCode, 0) << man.err.toStdString();
    EXPECT_EQ(man.err.toStdString(), "") << "groff warns";
    for (const char* part : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES", "marquell render --width 8"})
        EXPECT_TRUE(man.out.contains(part)) << part << " is missing from:\n" << man.out.toStdString();
}

} // namespace
} // namespace app::testing
