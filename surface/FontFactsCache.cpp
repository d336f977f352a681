#include "surface/FontFactsCache.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace surface {
namespace {

// Bump when the facts or their meaning change: older files are then built again.
constexpr quint32 FormatVersion = 4;

QDataStream& operator<<(QDataStream& s, const FontReport& r)
{
    return s << qint32(r.height) << qint32(r.internalLeading);
}

QDataStream& operator>>(QDataStream& s, FontReport& r)
{
    qint32 height = 0, leading = 0;
    s >> height >> leading;
    r = {height, leading};
    return s;
}

// What the facts depend on besides the file: this format, the program that drew the letters
// sampled, FreeType's version and the resolution.
QByteArray Producer()
{
    FT_Library library = nullptr;
    FT_Int major = 0, minor = 0, patch = 0;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
    }
    return QStringLiteral("font facts %1 marquell %2 freetype %3.%4.%5 dpi %6")
        .arg(FormatVersion)
        .arg(QStringLiteral(MARQUELL_VERSION))
        .arg(major)
        .arg(minor)
        .arg(patch)
        .arg(ScreenPixelsPerInch())
        .toLatin1();
}

// What a face maps, as its runs' first and last code points, 32-bit little-endian each: one
// block read at once, since a face of a large script has thousands of runs.
QByteArray RunBytes(const CodeRanges& maps)
{
    QByteArray bytes(qsizetype(maps.runs.size() * 8), Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(bytes.data());
    for (const auto& [first, last] : maps.runs) {
        qToLittleEndian(quint32(first), out);
        qToLittleEndian(quint32(last), out + 4);
        out += 8;
    }
    return bytes;
}

bool ReadRuns(const QByteArray& bytes, CodeRanges& maps)
{
    if (bytes.size() % 8 != 0)
        return false;
    const uchar* in = reinterpret_cast<const uchar*>(bytes.constData());
    maps.runs.resize(size_t(bytes.size() / 8));
    for (auto& [first, last] : maps.runs) {
        first = qFromLittleEndian<quint32>(in);
        last = qFromLittleEndian<quint32>(in + 4);
        in += 8;
    }
    return true;
}

} // namespace

QString FontFactsCache::UserFile()
{
    return UserCacheFolder() + QStringLiteral("/fonts.cache");
}

FontFactsCache::FontFactsCache(QString file) : file_(std::move(file))
{
    if (!Parse(ReadCacheFile(file_, Producer())))
        files_.clear();
}

bool FontFactsCache::Parse(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 fileCount = 0;
    in >> fileCount;
    for (quint32 f = 0; f < fileCount && in.status() == QDataStream::Ok; ++f) {
        QByteArray path;
        qint64 size = 0, mtime = 0;
        quint32 faceCount = 0;
        in >> path >> size >> mtime >> faceCount;
        FileFacts& file = files_[path.toStdString()];
        file.stamp = {size, mtime};
        for (quint32 i = 0; i < faceCount && in.status() == QDataStream::Ok; ++i) {
            qint32 index = 0, glyphCount = 0, gridPixels = 0;
            bool opened = false, scalable = false;
            quint32 strikeCount = 0;
            FaceFacts facts;
            in >> index >> opened >> scalable >> glyphCount >> gridPixels >> facts.outlineReport >> strikeCount;
            facts.opened = opened;
            facts.scalable = scalable;
            facts.glyphCount = glyphCount;
            facts.gridPixels = gridPixels;
            for (quint32 k = 0; k < strikeCount && in.status() == QDataStream::Ok; ++k) {
                qint32 sizeIndex = 0, pixelSize = 0;
                quint8 probes = 0;
                FontReport report;
                in >> sizeIndex >> pixelSize >> report >> probes;
                facts.strikes.push_back({sizeIndex, pixelSize, report, probes});
            }
            QByteArray runs;
            in >> runs;
            if (!ReadRuns(runs, facts.maps))
                return false;
            file.faces[index] = std::move(facts);
        }
        quint32 sampleCount = 0;
        in >> sampleCount;
        for (quint32 i = 0; i < sampleCount && in.status() == QDataStream::Ok; ++i) {
            qint32 index = 0, pixelSize = 0;
            QByteArray digest;
            in >> index >> pixelSize >> digest;
            file.samples[{index, pixelSize}] = digest;
        }
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

QByteArray FontFactsCache::Serialized() const
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(files_.size());
    for (const auto& [path, file] : files_) {
        out << QByteArray::fromStdString(path) << qint64(file.stamp.size) << qint64(file.stamp.mtimeNs)
            << quint32(file.faces.size());
        for (const auto& [index, facts] : file.faces) {
            out << qint32(index) << facts.opened << facts.scalable << qint32(facts.glyphCount)
                << qint32(facts.gridPixels) << facts.outlineReport << quint32(facts.strikes.size());
            for (const StrikeFacts& s : facts.strikes)
                out << qint32(s.sizeIndex) << qint32(s.pixelSize) << s.report << quint8(s.probes);
            out << RunBytes(facts.maps);
        }
        out << quint32(file.samples.size());
        for (const auto& [key, digest] : file.samples)
            out << qint32(key.first) << qint32(key.second) << digest;
    }
    return payload;
}

void FontFactsCache::KeepOnly(const std::map<std::string, FileStamp>& present)
{
    for (auto it = files_.begin(); it != files_.end();) {
        const auto now = present.find(it->first);
        if (now == present.end() || !(now->second == it->second.stamp)) {
            it = files_.erase(it);
            changed_ = true;
        } else {
            ++it;
        }
    }
}

const FaceFacts* FontFactsCache::Find(const std::string& path, const FileStamp& stamp, int index) const
{
    const auto file = files_.find(path);
    if (file == files_.end() || !(file->second.stamp == stamp))
        return nullptr;
    const auto face = file->second.faces.find(index);
    return face == file->second.faces.end() ? nullptr : &face->second;
}

FontFactsCache::FileFacts& FontFactsCache::FileOf(const std::string& path, const FileStamp& stamp)
{
    FileFacts& file = files_[path];
    if (!(file.stamp == stamp))
        file = {stamp, {}, {}};
    return file;
}

void FontFactsCache::Store(const std::string& path, const FileStamp& stamp, int index, FaceFacts facts)
{
    FileOf(path, stamp).faces[index] = std::move(facts);
    changed_ = true;
}

QByteArray FontFactsCache::FindSample(const std::string& path, const FileStamp& stamp, int index, int pixelSize) const
{
    const auto file = files_.find(path);
    if (file == files_.end() || !(file->second.stamp == stamp))
        return {};
    const auto sample = file->second.samples.find({index, pixelSize});
    return sample == file->second.samples.end() ? QByteArray() : sample->second;
}

void FontFactsCache::StoreSample(const std::string& path, const FileStamp& stamp, int index, int pixelSize,
                                 QByteArray digest)
{
    FileOf(path, stamp).samples[{index, pixelSize}] = std::move(digest);
    changed_ = true;
}

void FontFactsCache::Save()
{
    if (!changed_ || file_.isEmpty())
        return;
    changed_ = false;
    WriteCacheFile(file_, Producer(), Serialized());
}

} // namespace surface
