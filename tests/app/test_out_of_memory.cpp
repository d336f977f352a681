// Allocation failures injected into this process: operator new here refuses every request of at
// least `failFrom` bytes, so a test can make one stage of the command line run out of memory
// and check that the user gets the out-of-memory line and exit status 2, not an abort.
#include "cli/CommandLine.h"
#include "sign/FontSource.h"
#include "sign/SignBuild.h"

#include "gif/GIFImage.h"
#include "render/MessageLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> failFrom{SIZE_MAX};

void* Allocate(std::size_t size)
{
    if (size >= failFrom.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Refuses allocations of `bytes` or more while it lives.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes) { failFrom = bytes; }
    ~AllocationLimit() { failFrom = SIZE_MAX; }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace app::testing {
namespace {

// Eight messages of a thousand letters scroll in 40,000 frames of one panel: nothing the build
// allocates reaches a megabyte, while the save's table of the frames it encodes (32 bytes each)
// does.
constexpr std::size_t Megabyte = std::size_t(1) << 20;

QStringList LongList()
{
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines << render::FormatMessageLine(QStringLiteral("Rotate"), QStringLiteral("Terminal"), 6,
                                           QStringLiteral("Regular"), QString(1000, QLatin1Char('x')));
    return lines;
}

TEST(OutOfMemoryTest, TheBuildOfTheLongListNeedsNoAllocationOfAMegabyte)
{
    sign::SignSettings settings;
    for (const QString& line : LongList())
        settings.messages.push_back(render::ReadMessage(line, {QStringLiteral("Terminal")}));
    settings.allMessages = true;
    settings.widthPanels = 1;
    settings.render.animate = true;
    std::unique_ptr<gif::TGIFImage> image;
    {
        AllocationLimit limit(Megabyte);
        image = sign::BuildSign(settings);
    }
    EXPECT_GT(image->FrameCount() * int64_t(32), int64_t(Megabyte));
}

TEST(OutOfMemoryTest, RunningOutDuringTheSaveGivesTheMessageAndExitStatus2)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((LongList().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    const QString out = dir.filePath(QStringLiteral("sign.gif"));
    {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the previous sign");
    }
    const sign::FontSource fonts = sign::FontSource::Installed();
    QString outText, errText;
    QTextStream outStream(&outText), errStream(&errText);
    int status = 0;
    {
        AllocationLimit limit(Megabyte);
        status = cli::RunCommandLine({QStringLiteral("--all"), QStringLiteral("--width"), QStringLiteral("1"), list,
                                      QStringLiteral("-o"), out},
                                     fonts, outStream, errStream);
    }
    errStream.flush();
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(errText.startsWith(QStringLiteral("marquell: The animation of all 8 messages (")) &&
                errText.contains(QStringLiteral(" frames of 8 x 8 pixels) ran out of memory: it needs about ")) &&
                errText.endsWith(QStringLiteral("Nothing is written; a shorter text, fewer messages or a smaller "
                                                "sign make a smaller build.\n")))
        << errText.toStdString();
    EXPECT_TRUE(outText.isEmpty());
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the previous sign"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("list.txt"), QStringLiteral("sign.gif")}));
}

} // namespace
} // namespace app::testing
