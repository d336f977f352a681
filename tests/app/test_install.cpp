// `cmake --install` into a fresh prefix: the program, which starts its window from the module
// installed with it, a valid desktop entry naming it and its icon, software-centre metainfo for
// the same id, the icon at every size, the licence, and a manual page that man renders and mandoc
// reads without a remark.
#include "support_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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
    for (const char* tool : {"cmake", "desktop-file-validate", "appstreamcli", "mandoc", "man"})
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

    // The installed program starts its window from the module installed with it.
    QProcessEnvironment tracing = env;
    tracing.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const QString window = WindowStartReport(program, tracing);
    const QString installedModule = QStringLiteral("file=%1/\\S+/marquell/marquell-window\\.so ")
                                        .arg(QRegularExpression::escape(QDir(prefix.path()).canonicalPath()));
    EXPECT_TRUE(window.contains(QRegularExpression(installedModule))) << window.toStdString();

    const QString id = QStringLiteral("io.github.marquell.Marquell");
    const QString desktop = root.filePath(QStringLiteral("share/applications/%1.desktop").arg(id));
    const Outcome validate = RunProgram(QStringLiteral("desktop-file-validate"), {desktop}, {}, env);
    EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString() << validate.err.toStdString();
    EXPECT_EQ((QString::fromUtf8(validate.out) + validate.err).toStdString(), "")
        << "desktop-file-validate has remarks";
    QFile entryFile(desktop);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(entryFile.readAll());
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Exec")), QStringLiteral("marquell"));
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Icon")), QStringLiteral("marquell"));

    // Software centres list the program from its metainfo, which names the entry it launches.
    const QString metainfo = root.filePath(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id));
    const Outcome appstream = RunProgram(QStringLiteral("appstreamcli"),
                                         {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo}, {}, env);
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString() << appstream.err.toStdString();
    QFile metainfoFile(metainfo);
    ASSERT_TRUE(metainfoFile.open(QIODevice::ReadOnly));
    QXmlStreamReader component(&metainfoFile);
    QStringList found;
    while (!component.atEnd()) {
        if (component.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = component.name().toString();
        if (name == QStringLiteral("id") || name == QStringLiteral("launchable") ||
            name == QStringLiteral("project_license"))
            found.append(name + QLatin1Char('=') + component.readElementText());
        else if (name == QStringLiteral("release") || name == QStringLiteral("content_rating"))
            found.append(
                name + QLatin1Char('=') +
                component.attributes()
                    .value(name == QStringLiteral("release") ? QStringLiteral("version") : QStringLiteral("type"))
                    .toString());
    }
    EXPECT_FALSE(component.hasError()) << component.errorString().toStdString();
    EXPECT_EQ(found,
              QStringList({QStringLiteral("id=") + id, QStringLiteral("project_license=MIT"),
                           QStringLiteral("launchable=") + id + QStringLiteral(".desktop"),
                           QStringLiteral("release=0.19"), QStringLiteral("content_rating=oars-1.1")}));

    // The licence, where packagers look for it.
    QFile licence(root.filePath(QStringLiteral("share/doc/marquell/LICENSE")));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly)) << licence.fileName().toStdString();
    EXPECT_TRUE(licence.readAll().startsWith("MIT License\n"));

    // The pictures at fixed sizes, each its own size.
    for (int size : {16, 32, 48, 128}) {
        const QString png = root.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/marquell.png").arg(size));
        const QImage picture(png);
        EXPECT_EQ(picture.size(), QSize(size, size)) << png.toStdString();
    }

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
    // mandoc's lint also wants a date, short source lines and nothing unusual.
    const Outcome lint = RunProgram(QStringLiteral("mandoc"), {QStringLiteral("-T"), QStringLiteral("lint"), page}, {},
                                    env);
    EXPECT_EQ(lint.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(lint.out) + lint.err, QString()) << "mandoc has remarks";
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const Outcome man =
        RunProgram(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page}, {}, env);
    EXPECT_EQ(man.exitCode, 0) << man.err.toStdString();
    EXPECT_EQ(man.err.toStdString(), "") << "groff warns";
    for (const char* part : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO", "MIT licence",
                             "marquell render --width 8", "2026-12-17"})
        EXPECT_TRUE(man.out.contains(part)) << part << " is missing from:\n" << man.out.toStdString();
}

} // namespace
} // namespace app::testing
