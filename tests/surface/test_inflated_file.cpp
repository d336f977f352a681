// Compressed font files read whole into memory, and trailers that lie about their size.
#include "surface/InflatedFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/resource.h>

#include <fstream>
#include <string>

using namespace surface;

namespace {

// `text` gzip-compressed, as a bitmap font file is.
QByteArray Gzip(const QByteArray& text)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

std::string Written(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("font.pcf.gz"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QFile::encodeName(path).toStdString();
}

// The sanitizers reserve terabytes of address space at start-up, so no limit can be set under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AddressSpaceCanBeLimited = false;
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// While it lives, this process may map at most `more` bytes beyond what it has mapped now, so an
// allocation of gigabytes fails instead of being granted lazily.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t more)
    {
        getrlimit(RLIMIT_AS, &saved_);
        std::ifstream status("/proc/self/status");
        rlim_t mappedKb = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                mappedKb = std::stoull(line.substr(7));
        const rlimit limit{(mappedKb << 10) + more, saved_.rlim_max};
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

} // namespace

TEST(InflatedFile, ReadsAWholeFileAndRefusesAForgedSize)
{
    QTemporaryDir dir;
    const QByteArray text = QByteArray("STARTFONT 2.1\n").repeated(1000);
    const QByteArray packed = Gzip(text);
    EXPECT_EQ(InflatedFile(Written(dir, packed)), text);
    EXPECT_EQ(InflatedFile(Written(dir, text)), std::nullopt) << "not compressed";

    // The last four bytes hold the inflated size: one beyond what deflate can pack into the file
    // must not be believed, nor reserved (a limit on the address space makes reserving 4 GB fail
    // where the sanitizers allow one), nor one that does not match.
    for (const uint32_t size : {0xFFFFFFFFu, uint32_t(text.size() + 1)}) {
        QByteArray forged = packed;
        for (int i = 0; i < 4; ++i)
            forged[forged.size() - 4 + i] = char((size >> (8 * i)) & 0xFF);
        const std::string path = Written(dir, forged);
        std::optional<AddressSpaceLimit> limit;
        if (AddressSpaceCanBeLimited)
            limit.emplace(rlim_t(256) << 20);
        EXPECT_EQ(InflatedFile(path), std::nullopt) << size;
    }
}
