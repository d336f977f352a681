/*
 * Holds in memory what was learned of font faces and sampled letters, by file path, and turns it
 * to and from the single payload kept on disk. Construction reads the payload written under the
 * same Producer() string; lookups then answer only for the stamp the entry was learned with, and
 * stores go through FileOf, which drops what belongs to another stamp. Stores and KeepOnly mark
 * the cache changed, and Save writes only then. Serialized and Parse must name the same fields in
 * the same order and widths. Nothing here locks, so callers on several threads must take turns.
 */
#include "surface/FontFactsCache.h"

#include <QDataStream>
#include <QIODevice>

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
    // The library is opened only to ask its version; if that fails, the version stands as 0.0.0 in
    // the string.
    FT_Library library = nullptr;
    FT_Int major = 0, minor = 0, patch = 0;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
    }
    // The resolution counts because outlineReport is taken at 24 points: at 96 dpi that is (2 * 24
    // * 96 + 72) / 144 = 32 pixels, at another resolution a different height.
    return QStringLiteral("font facts %1 marquell %2 freetype %3.%4.%5 dpi %6")
        .arg(FormatVersion)
        .arg(QStringLiteral(MARQUELL_VERSION))
        .arg(major)
        .arg(minor)
        .arg(patch)
        .arg(ScreenPixelsPerInch())
        .toLatin1();
}

// What a face maps, as each run's distance from the end of the one before and its length less
// one, in 7-bit groups, low first, the high bit set on all but the last: a face of a large
// script has thousands of short runs close together, mostly two bytes each this way.
void PutNumber(QByteArray& bytes, quint32 n)
{
    // 300 is 0b10'0101100: the low group goes out first as 0xAC, then 0x02. Numbers below 128,
    // zero included, take one byte.
    while (n >= 0x80) {
        bytes.append(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    bytes.append(char(n));
}

// The runs must ascend without overlap, or the unsigned gap would wrap. Runs 0x20-0x7E and
// 0xA0-0xFF give 20 5E, then 21 5F, as the second gap counts from 0x7F.
QByteArray RunBytes(const CodeRanges& maps)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(maps.runs.size() * 3));
    quint32 next = 0;  // the first code point after the run before
    for (const auto& [first, last] : maps.runs) {
        PutNumber(bytes, quint32(first) - next);
        PutNumber(bytes, quint32(last - first));
        next = quint32(last) + 1;
    }
    return bytes;
}

// False for bytes that end inside a number or make runs beyond the last code point.
bool ReadRuns(const QByteArray& bytes, CodeRanges& maps)
{
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    const auto* end = in + bytes.size();
    // Takes at most five groups, 35 bits, which holds any quint32 PutNumber writes; a fifth byte
    // that still has its high bit set is refused.
    auto number = [&](quint64& n) {
        n = 0;
        for (int shift = 0; in != end && shift < 35; shift += 7) {
            const uchar b = *in++;
            n |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    maps.runs.clear();
    quint64 next = 0;
    while (in != end) {
        quint64 gap = 0, length = 0;
        if (!number(gap) || !number(length))
            return false;
        // In 64 bits these sums cannot wrap, so testing last alone bounds both ends. Gaps are
        // never negative, so the runs come out ascending and apart whatever the bytes are.
        const quint64 first = next + gap, last = first + length;
        if (last > 0x10FFFF)
            return false;
        maps.runs.emplace_back(char32_t(first), char32_t(last));
        next = last + 1;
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
    // Parse fills files_ as it reads, so a failure midway leaves entries behind that must go. An
    // empty payload already fails at the file count.
    if (!Parse(ReadCacheFile(file_, Producer())))
        files_.clear();
}

bool FontFactsCache::Parse(const QByteArray& payload)
{
    QDataStream in(payload);
    // Pinned to the same version as in Serialized, so that the encoding does not follow the Qt in
    // use.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 fileCount = 0;
    in >> fileCount;
    // The status is tested on each turn here and in the inner loops, so a count larger than the
    // data ends at the first failed read.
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
            // A failed read leaves runs empty, which passes here as a face that maps nothing; the
            // status test at the end refuses it.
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
    // Bytes left over mean the payload was laid out differently, so they count as a failure too.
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

// The pointer leads into the map: storing other faces under the same stamp leaves it valid, but
// storing this face again overwrites what it points to, and a new stamp or KeepOnly may free it.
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
    // Faces and samples go together, since both describe the old contents. A new entry is empty
    // already, so it is right whether or not its default stamp happens to match.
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
    // Cleared before writing, so a file that cannot be written is tried again only after the next
    // change, not each time a Lease ends.
    changed_ = false;
    WriteCacheFile(file_, Producer(), Serialized());
}

} // namespace surface
