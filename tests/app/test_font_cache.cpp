// The font cache, through the real program run again and again over a private home folder: fonts
// added to, changed in or removed from the user's font folder between runs are seen on the next
// run, and so is what tells a family's second name from another family; a bad cache file (the fonts' facts or the catalog) is ignored and built again; two first
// runs at once both work and leave one whole cache.
#include "support_program.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace app::testing {
namespace {

// A BDF face of one strike, pixelSize rows high, with a space and an 'A' of rows all alike: four
// pixels, of which aRow (hexadecimal) lights the first ones.
QByteArray PixelFont(const QByteArray& family, int pixelSize, const char* aRow = "F0")
{
    const QByteArray size = QByteArray::number(pixelSize);
    const QByteArray box = "4 " + size + " 0 -1";
    QByteArray bdf = "STARTFONT 2.1\nFONT -marquell-" + family + "-medium-r-normal--" + size + "-" +
        QByteArray::number(pixelSize * 10) + "-75-75-c-40-iso10646-1\nSIZE " + size + " 75 75\nFONTBOUNDINGBOX " +
        box + "\nSTARTPROPERTIES 6\nFAMILY_NAME \"" + family + "\"\nWEIGHT_NAME \"Medium\"\nPIXEL_SIZE " + size +
        "\nFONT_ASCENT " + QByteArray::number(pixelSize - 1) +
        "\nFONT_DESCENT 1\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n";
    for (const auto& [name, code, row] : {std::tuple{"space", "32", "00"}, std::tuple{"A", "65", aRow}}) {
        bdf += QByteArray("STARTCHAR ") + name + "\nENCODING " + code + "\nSWIDTH 500 0\nDWIDTH 4 0\nBBX " + box +
            "\nBITMAP\n";
        for (int r = 0; r < pixelSize; ++r)
            bdf += QByteArray(row) + '\n';
        bdf += "ENDCHAR\n";
    }
    return bdf + "ENDFONT\n";
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file's contents replaced while its size and modification time stay as they were.
void RewriteKeepingStamp(const QString& path, const QByteArray& bytes)
{
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_EQ(qint64(before.st_size), bytes.size());
    WriteFile(path, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program over a home folder of its own, with the user's fonts and caches in their usual places.
class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir().mkpath(fontFolder()));
        env_ = NoDisplayEnvironment();
        env_.insert(QStringLiteral("HOME"), home_.path());
        for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            env_.remove(QLatin1String(name));
    }

    QString fontFolder() const { return home_.filePath(QStringLiteral(".local/share/fonts")); }
    QString cacheFile(const char* name = "fonts.cache") const
    {
        return home_.filePath(QStringLiteral(".cache/marquell/") + QLatin1String(name));
    }

    Outcome run(const QStringList& arguments)
    {
        return RunProgram(QStringLiteral(MARQUELL_PROGRAM), QStringList{QStringLiteral("render")} + arguments, {},
                          env_);
    }

    // The line --list-fonts prints for the family, empty when it is not offered.
    std::string listedLine(const QString& family)
    {
        const Outcome listed = run({QStringLiteral("--list-fonts")});
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        for (const QString& line : QString::fromUtf8(listed.out).split(QLatin1Char('\n')))
            if (line.section(QLatin1Char('\t'), 0, 0) == family)
                return line.toStdString();
        return {};
    }

    // Each kind of bad file in place of a good cache file: the next run lists the same fonts and
    // writes the good file again.
    void ExpectRebuiltWhenBad(const QString& file, const QByteArray& listed);

    QTemporaryDir home_;
    QProcessEnvironment env_;
};

TEST_F(FontCacheTest, SeesFontsAddedChangedAndRemovedBetweenRuns)
{
    const QString family = QStringLiteral("Marquell Probe");
    const QString font = fontFolder() + QStringLiteral("/MarquellProbe.bdf");
    EXPECT_EQ(listedLine(family), "");
    EXPECT_FALSE(FileBytes(cacheFile()).isEmpty()) << "the first run stores what it learned";

    WriteFile(font, PixelFont("Marquell Probe", 8));
    EXPECT_EQ(listedLine(family), "Marquell Probe\t6");

    // Rewritten in place: the folder's entries stay the same, only the file's size and time change.
    WriteFile(font, PixelFont("Marquell Probe", 16));
    EXPECT_EQ(listedLine(family), "Marquell Probe\t12");

    ASSERT_TRUE(QFile::remove(font));
    EXPECT_EQ(listedLine(family), "");
}

// A family named after another with one word more, drawing the same letters, is the same font
// under a second name and is not offered. What the two draw is learned once and kept with the
// files' facts, so later runs open neither; a change to either file is seen.
TEST_F(FontCacheTest, SecondNameOfAFamilyIsToldFromWhatTheCacheKeptUntilItsFileChanges)
{
    const QString alias = QStringLiteral("Marquell Probe 8");
    const QString aliasFile = fontFolder() + QStringLiteral("/MarquellProbe8.bdf");
    WriteFile(fontFolder() + QStringLiteral("/MarquellProbe.bdf"), PixelFont("Marquell Probe", 8));
    WriteFile(aliasFile, PixelFont("Marquell Probe 8", 8));
    EXPECT_EQ(listedLine(QStringLiteral("Marquell Probe")), "Marquell Probe\t6");
    EXPECT_EQ(listedLine(alias), "") << "drawn alike: one name offered";

    // Neither file is opened to tell them apart again: another 'A' under the same size and time
    // is not seen.
    RewriteKeepingStamp(aliasFile, PixelFont("Marquell Probe 8", 8, "30"));
    EXPECT_EQ(listedLine(alias), "");

    WriteFile(aliasFile, PixelFont("Marquell Probe 8", 8, "30"));
    struct stat now {};
    ASSERT_EQ(stat(QFile::encodeName(aliasFile).constData(), &now), 0);
    const timespec later[2] = {now.st_atim, {now.st_mtim.tv_sec + 5, now.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(aliasFile).constData(), later, 0), 0);
    EXPECT_EQ(listedLine(alias), "Marquell Probe 8\t6") << "its file changed: it draws another 'A' and is offered";
}

TEST_F(FontCacheTest, IgnoresABadCacheAndBuildsItAgain)
{
    const Outcome first = run({QStringLiteral("--list-fonts")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    for (const char* file : {"fonts.cache", "catalog.cache"})
        ExpectRebuiltWhenBad(cacheFile(file), first.out);
}

void FontCacheTest::ExpectRebuiltWhenBad(const QString& file, const QByteArray& listed)
{
    const QByteArray good = FileBytes(file);
    ASSERT_GT(good.size(), 64) << file.toStdString();

    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    const std::pair<const char*, QByteArray> bad[] = {
        {"truncated", good.left(good.size() / 2)},
        {"cut after its header", good.left(24)},
        {"empty", QByteArray()},
        {"garbage", QByteArray(good.size(), '\xA5')},
        {"one byte changed", flipped},
        {"longer", good + QByteArray("tail")},
    };
    for (const auto& [what, bytes] : bad) {
        WriteFile(file, bytes);
        const Outcome again = run({QStringLiteral("--list-fonts")});
        EXPECT_EQ(again.exitCode, 0) << what << ": " << again.err.toStdString();
        EXPECT_EQ(again.out, listed) << what;
        EXPECT_EQ(again.err, QString()) << what;
        EXPECT_EQ(FileBytes(file), good) << file.toStdString() << " " << what << ": the cache is built again";
    }
}

TEST_F(FontCacheTest, TwoFirstRunsAtOnceBothWorkAndLeaveOneWholeCache)
{
    const QString out1 = home_.filePath(QStringLiteral("one.gif")), out2 = home_.filePath(QStringLiteral("two.gif"));
    const Outcome alone = run({QStringLiteral("--text"), QStringLiteral("Hello"), QStringLiteral("-o"), out1});
    ASSERT_EQ(alone.exitCode, 0) << alone.err.toStdString();
    const QByteArray gif = FileBytes(out1), cache = FileBytes(cacheFile()), catalog = FileBytes(cacheFile("catalog.cache"));
    ASSERT_FALSE(cache.isEmpty());
    ASSERT_FALSE(catalog.isEmpty());

    ASSERT_TRUE(QDir(home_.filePath(QStringLiteral(".cache/marquell"))).removeRecursively());
    ASSERT_TRUE(QFile::remove(out1));
    QProcess first, second;
    for (auto [process, out] : {std::pair{&first, out1}, std::pair{&second, out2}}) {
        process->setProcessEnvironment(env_);
        process->start(QStringLiteral(MARQUELL_PROGRAM),
                       {QStringLiteral("render"), QStringLiteral("--text"), QStringLiteral("Hello"),
                        QStringLiteral("-o"), out});
    }
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    EXPECT_EQ(FileBytes(out1), gif);
    EXPECT_EQ(FileBytes(out2), gif);
    EXPECT_EQ(FileBytes(cacheFile()), cache);
    EXPECT_EQ(FileBytes(cacheFile("catalog.cache")), catalog);
    EXPECT_EQ(QDir(home_.filePath(QStringLiteral(".cache/marquell"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("catalog.cache"), QStringLiteral("fonts.cache")}))
        << "no temporary file is left behind";
}

} // namespace
} // namespace app::testing
