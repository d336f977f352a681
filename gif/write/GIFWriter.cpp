#include "gif/write/GIFWriter.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/write/LZWFrameGroup.h"
#include "gif/write/LZWEncoder.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gif {

namespace {

constexpr uint8_t ImageSeparator = 0x2C;
constexpr uint8_t BlockTerminator = 0x00;

// Logical screen descriptor packed fields.
constexpr uint8_t GlobalTableFlag = 0x80;
constexpr uint8_t GlobalSortFlag = 0x08;
// Image descriptor packed fields.
constexpr uint8_t LocalTableFlag = 0x80;
constexpr uint8_t LocalSortFlag = 0x20;
constexpr uint8_t LocalTableBits = LocalTableFlag | LocalSortFlag | 0x07;

// Frames are encoded together from this size on. Below it, down to the smallest sign (32 x 8),
// the overlap saves no more than the group's own tables cost (measured by bench_lzw, grouped
// against one by one); from 64 x 16 on it saves up to a fifth of the encoding, less on the
// largest signs, whose mostly black frames one by one take a whole run in one step.
constexpr int GroupFromPixels = 64 * 16;

void WriteProgress(const TGIFImage& image, int percent)
{
    if (image.OnProgress)
        image.OnProgress(percent, QStringLiteral("Saving..."));
}

// "87a" is enough until a frame needs a GIF89a block; the first such frame settles it.
int FileVersion(const TGIFImage& image)
{
    int version = 0;
    for (const auto& frame : image.Images()) {
        version = std::max(version, frame->RequiredVersion());
        if (version == 2)
            break;
    }
    return version;
}

void SaveHeader(TGIFImage& image, OutputStream& stream, int version, surface::Color signColor)
{
    static constexpr char Signature[] = "GIF";
    stream.WriteBuffer(Signature, 3);
    stream.WriteBuffer(version == 1 ? "87a" : "89a", 3);

    const TGIFColorMap& global = image.GlobalColorMap();
    uint8_t packed = 0;
    if (global.Count() > 0) {
        packed |= GlobalTableFlag;
        if (global.Sorted())
            packed |= GlobalSortFlag;
        packed |= uint8_t(BitsForColorCount(global.Count()) - 1);
    } else {
        packed |= uint8_t((image.PixelDepth() - 1) & 0x07);
    }
    // A resolution of -1 (no colours anywhere) wraps to 7.
    packed |= uint8_t((image.ColorResolution() << 4) & 0x70);

    ScreenDescriptor& descriptor = image.Header().Descriptor();
    descriptor.PackedFields = packed;
    stream.WriteWord(descriptor.ScreenWidth);
    stream.WriteWord(descriptor.ScreenHeight);
    const uint8_t rest[3] = {descriptor.PackedFields, descriptor.BackgroundColorIndex, descriptor.AspectRatio};
    stream.WriteBuffer(rest, sizeof rest);
    if (packed & GlobalTableFlag)
        global.WriteColorTable(stream, signColor);
}

// The frame part up to its image data; false for an empty frame, which ends after its
// extensions.
bool SaveFrameHead(TGIFSubImage& frame, OutputStream& stream, surface::Color signColor)
{
    SaveExtensionList(frame.Extensions(), stream);
    if (frame.Empty())
        return false;

    const TGIFColorMap& local = frame.ColorMap();
    // The interlace flag and the reserved bits are the frame's own; the rest describes its table.
    uint8_t packed = frame.DescriptorPacked() & uint8_t(~LocalTableBits);
    if (local.Count() > 0) {
        packed |= LocalTableFlag;
        if (local.Sorted())
            packed |= LocalSortFlag;
        packed |= uint8_t(BitsForColorCount(local.Count()) - 1);
    }
    frame.SetDescriptorPacked(packed);

    const ImageDescriptor& descriptor = frame.Descriptor();
    std::array<uint8_t, 10> block{};
    block[0] = ImageSeparator;
    const uint16_t words[4] = {descriptor.Left, descriptor.Top, descriptor.Width, descriptor.Height};
    for (size_t i = 0; i < 4; ++i) {
        block[1 + 2 * i] = uint8_t(words[i]);
        block[2 + 2 * i] = uint8_t(words[i] >> 8);
    }
    block[9] = packed;
    stream.WriteBuffer(block.data(), block.size());
    local.WriteColorTable(stream, signColor);
    return true;
}

// The encoder's view of a frame; pixelDepth is the image's, worked out once per save.
LZWFrame EncoderFrame(const TGIFSubImage& frame, int pixelDepth)
{
    const int localCount = frame.ColorMap().Count();
    const int limit = localCount > 0 ? localCount : 1 << pixelDepth;
    // A frame counted as it was loaded, and not written since, holds only the indices it
    // counted: the encoder need not look for others.
    const size_t counted = frame.LoadedIndexCounts().size();
    return {frame.Empty() ? nullptr : frame.Data(),
            frame.Width(),
            frame.Height(),
            frame.Interlaced(),
            localCount > 0 ? BitsForColorCount(localCount) : pixelDepth,
            limit,
            counted > 0 && counted <= size_t(limit)};
}

// Data sub-blocks of at most 255 bytes each, without the terminator.
void WriteDataBlocks(OutputStream& stream, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const auto n = uint8_t(std::min<size_t>(size, 255));
        stream.WriteByte(n);
        stream.WriteBuffer(data, n);
        data += n;
        size -= n;
    }
}

void WriteText(OutputStream& stream, const std::string& text)
{
    WriteDataBlocks(stream, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    stream.WriteByte(BlockTerminator);
}

void WriteExtensionStart(OutputStream& stream, uint8_t label)
{
    const uint8_t start[2] = {GIFExtensionIntroducer, label};
    stream.WriteBuffer(start, sizeof start);
}

}  // namespace

void TGIFTrailer::SaveToStream(OutputStream& stream) const
{
    stream.WriteByte(Byte);
}

void SaveExtensionList(const TGIFExtensionList& extensions, OutputStream& stream)
{
    for (const auto& extension : extensions)
        extension->SaveToStream(stream);
}

void TGIFImage::SaveToStream(OutputStream& stream, surface::Color signColor)
{
    WriteProgress(*this, 0);
    try {
        const int version = FileVersion(*this);
        if (version == 0)
            throw GIFException("Unsupported GIF version");
        SaveHeader(*this, stream, version, signColor);

        const int count = FrameCount();
        const int pixelDepth = PixelDepth();
        std::vector<LZWFrame> frames;
        frames.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            frames.push_back(EncoderFrame(FrameAt(i), pixelDepth));

        // Runs of frames that allow it are encoded together (see TLZWEncoder::CompressGroup),
        // the groups on two threads in turns (LZWGroupPipeline); any other frame goes straight
        // to the stream.
        std::vector<LZWGroupPipeline::Group> groups;
        for (int i = 0; i < count;) {
            const LZWFrame& f = frames[size_t(i)];
            const int n = f.Width * f.Height >= GroupFromPixels ? LZWFrameGroup::GroupSize(&f, count - i) : 0;
            if (n > 0)
                groups.push_back({i, n});
            i += std::max(n, 1);
        }
        LZWGroupPipeline pipeline(frames.data(), groups);
        auto table = std::make_unique<LZWDictionary>();
        size_t nextGroup = 0;
        for (int i = 0; i < count;) {
            if (nextGroup < groups.size() && groups[nextGroup].first == i) {
                const int n = groups[nextGroup].count;
                pipeline.Use(nextGroup++, [&](const auto& group) {
                    for (int k = 0; k < n; ++k) {
                        SaveFrameHead(FrameAt(i + k), stream, signColor);  // a frame with pixels
                        stream.WriteBuffer(group.Data(k), group.Size(k));
                        WriteProgress(*this, int(std::lround((i + k + 1) * 100.0 / count)));
                    }
                });
                i += n;
                continue;
            }
            if (SaveFrameHead(FrameAt(i), stream, signColor)) {
                const LZWFrame& f = frames[size_t(i)];
                TLZWEncoder encoder(*table);
                encoder.Compress(stream, f);
            }
            WriteProgress(*this, int(std::lround((i + 1) * 100.0 / count)));
            ++i;
        }
        TGIFTrailer(*this).SaveToStream(stream);
    } catch (...) {
        WriteProgress(*this, 0);
        throw;
    }
    WriteProgress(*this, 100);
}

void TGIFSubImage::SaveToStream(OutputStream& stream, surface::Color signColor)
{
    if (!SaveFrameHead(*this, stream, signColor))
        return;
    const LZWFrame f = EncoderFrame(*this, Image().PixelDepth());
    TLZWEncoder encoder;
    encoder.Compress(stream, f);
}

void TGIFColorMap::WriteColorTable(OutputStream& stream, surface::Color signColor) const
{
    const int count = Count();
    if (count == 0)
        return;
    // Padded with black to the power of two the size field can express.
    std::array<uint8_t, 3 * MaxColors> table{};
    const surface::Color* colors = Data();
    for (int i = 0; i < count; ++i) {
        const surface::Color shown = OnSign(colors[i], signColor);
        table[size_t(3 * i)] = shown.r;
        table[size_t(3 * i + 1)] = shown.g;
        table[size_t(3 * i + 2)] = shown.b;
    }
    stream.WriteBuffer(table.data(), size_t(3) << BitsForColorCount(count));
}

void TGIFGraphicControlExtension::SaveToStream(OutputStream& stream) const
{
    WriteExtensionStart(stream, Label);
    stream.WriteBuffer(block_.data(), block_.size());
}

void TGIFApplicationExtension::SaveToStream(OutputStream& stream) const
{
    WriteExtensionStart(stream, Label);
    stream.WriteByte(IdentificationSize);
    stream.WriteBuffer(identification_.data(), identification_.size());
    SaveSubBlocks(stream);
}

void TGIFAppExtNSLoop::SaveSubBlocks(OutputStream& stream) const
{
    const uint8_t loop[5] = {3, 1, uint8_t(loopCount_), uint8_t(loopCount_ >> 8), 0};
    // The terminator follows at once unless a buffer hint comes first.
    stream.WriteBuffer(loop, bufferHint_ == 0 ? 5 : 4);
    if (bufferHint_ != 0) {
        const uint8_t hint[7] = {5,
                                 2,
                                 uint8_t(bufferHint_),
                                 uint8_t(bufferHint_ >> 8),
                                 uint8_t(bufferHint_ >> 16),
                                 uint8_t(bufferHint_ >> 24),
                                 BlockTerminator};
        stream.WriteBuffer(hint, sizeof hint);
    }
}

void TGIFUnknownAppExtension::SaveSubBlocks(OutputStream& stream) const
{
    for (const auto& block : blocks_)
        WriteDataBlocks(stream, block.data(), block.size());
    stream.WriteByte(BlockTerminator);
}

void TGIFCommentExtension::SaveToStream(OutputStream& stream) const
{
    WriteExtensionStart(stream, Label);
    WriteText(stream, text_);
}

void TGIFTextExtension::SaveToStream(OutputStream& stream) const
{
    WriteExtensionStart(stream, Label);
    stream.WriteByte(uint8_t(header_.size()));
    stream.WriteBuffer(header_.data(), header_.size());
    WriteText(stream, text_);
}

} // namespace gif
