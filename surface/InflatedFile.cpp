#include "surface/InflatedFile.h"

#include <zlib.h>

#include <QFile>

#include <cstdint>

namespace surface {
namespace {

struct InflateStream : z_stream {
    InflateStream() : z_stream{} {}
    ~InflateStream() { inflateEnd(this); }
};

} // namespace

std::optional<QByteArray> InflatedFile(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly) || file.peek(2) != QByteArray("\x1f\x8b", 2))
        return std::nullopt;
    const QByteArray packed = file.readAll();
    if (packed.size() < 18 || packed.size() > qsizetype(UINT32_MAX))
        return std::nullopt;
    // The trailer holds the inflated size (modulo 2^32), so the bytes are made in one piece.
    const auto* trailer = reinterpret_cast<const uint8_t*>(packed.constData() + packed.size() - 4);
    const uint32_t size = trailer[0] | uint32_t(trailer[1]) << 8 | uint32_t(trailer[2]) << 16 | uint32_t(trailer[3]) << 24;
    // Deflate packs at most 1032 bytes into one, so a larger size is a damaged or forged trailer,
    // which must not make us reserve gigabytes.
    if (uint64_t(size) > uint64_t(packed.size()) * 1032)
        return std::nullopt;
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    InflateStream stream;
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = uInt(bytes.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.total_out != size)
        return std::nullopt;
    return bytes;
}

} // namespace surface
