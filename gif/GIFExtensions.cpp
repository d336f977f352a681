/*
 * Parses a frame's extension blocks from their file form and gives access to the fields of the
 * control block. Loading starts at the introducer, checks it and the label, then takes the block's
 * own bytes and any data sub-blocks up to the empty one. Application blocks share the reading of
 * the identification and leave the sub-blocks to the subclass. A control block also keeps its
 * frame in step, registering itself there and passing on its transparency.
 */
#include "gif/GIFExtensions.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <algorithm>

namespace gif {

namespace {

bool ReadByte(MemoryStream& stream, uint8_t& value)
{
    return stream.Read(&value, 1) == 1;
}

// One data sub-block; false at the block terminator (size 0) or the end of the data.
bool ReadSubBlock(MemoryStream& stream, std::vector<uint8_t>& block)
{
    uint8_t size = 0;
    if (!ReadByte(stream, size) || size == 0)
        return false;
    block.resize(size);
    // Cut to the bytes that were there. When the data ends right after the size byte, the block is
    // empty but the result is still true, so callers that look inside check for that.
    block.resize(stream.Read(block.data(), size));
    return true;
}

std::string ReadSubBlockText(MemoryStream& stream)
{
    std::string text;
    std::vector<uint8_t> block;
    while (ReadSubBlock(stream, block))
        text.append(block.begin(), block.end());
    return text;
}

} // namespace

// ---- TGIFExtension

TGIFExtension::TGIFExtension(TGIFSubImage& frame) : TGIFItem(frame.Image()), frame_(&frame) {}

// Covers only the introducer and label; overrides call ReadIntroducer themselves and go on from
// there.
void TGIFExtension::LoadFromStream(MemoryStream& stream)
{
    ReadIntroducer(stream);
}

void TGIFExtension::ReadIntroducer(MemoryStream& stream) const
{
    uint8_t introducer = 0;
    if (!ReadByte(stream, introducer) || introducer != GIFExtensionIntroducer)
        throw GIFException("Invalid extension introducer");
    uint8_t label = 0;
    // The stream must stand at the start of the block, so a caller that peeked at the label to
    // choose the class has to rewind first.
    if (!ReadByte(stream, label) || label != ExtensionLabel())
        throw GIFException("Internal error: Extension Instance does not match Extension Label");
}

// ---- TGIFGraphicControlExtension

namespace {
// Offsets into block_, in file order, because the block is read in one piece.
enum : size_t { BlockSize, Packed, DelayLow, DelayHigh, TransparentIndex, Terminator };
constexpr uint8_t TransparentBit = 0x01;
constexpr uint8_t UserInputBit = 0x02;
constexpr uint8_t DisposalBits = 0x1C;
} // namespace

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage& frame) : TGIFExtension(frame)
{
    if (frame.ControlExtension() == nullptr)
        frame.SetControlExtension(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension()
{
    // The frame is used here, so it must outlive its extensions. A second control block was never
    // registered and leaves the first in place.
    if (SubImage().ControlExtension() == this)
        SubImage().SetControlExtension(nullptr);
    if (TransparentFlag())
        SubImage().SetTransparent(false);
}

void TGIFGraphicControlExtension::LoadFromStream(MemoryStream& stream)
{
    ReadIntroducer(stream);
    // A short block only warns, and loading goes on with what arrived.
    if (stream.Read(block_.data(), block_.size()) < block_.size())
        ReportWarning(QStringLiteral("Premature end of data"));
    // Only ever switched on here: a block without the flag leaves the frame's transparency as it
    // is.
    if (TransparentFlag())
        SubImage().SetTransparent(true);
}

void TGIFGraphicControlExtension::LoadFrom(const TGIFGraphicControlExtension& source)
{
    block_ = source.block_;
    if (TransparentFlag())
        SubImage().SetTransparent(true);
}

uint16_t TGIFGraphicControlExtension::DelayTime() const
{
    // Low byte first: 0x2C, 0x01 is 300, or 3 seconds.
    return uint16_t(block_[DelayLow] | block_[DelayHigh] << 8);
}

void TGIFGraphicControlExtension::SetDelayTime(int value)
{
    block_[DelayLow] = uint8_t(value);
    block_[DelayHigh] = uint8_t(value >> 8);
}

int TGIFGraphicControlExtension::Disposal() const
{
    return (block_[Packed] & DisposalBits) >> 2;
}

void TGIFGraphicControlExtension::SetDisposal(int value)
{
    // The mask keeps the neighbouring flags and the low three bits of value: 1 is stored as 0x04,
    // and so is 9.
    block_[Packed] = uint8_t((block_[Packed] & ~DisposalBits) | ((value << 2) & DisposalBits));
}

bool TGIFGraphicControlExtension::UserInput() const
{
    return (block_[Packed] & UserInputBit) != 0;
}

bool TGIFGraphicControlExtension::TransparentFlag() const
{
    return (block_[Packed] & TransparentBit) != 0;
}

void TGIFGraphicControlExtension::SetTransparentFlag(bool value)
{
    // Flag and frame change together, since the destructor relies on the flag to know whether to
    // reset the frame.
    block_[Packed] = uint8_t(value ? block_[Packed] | TransparentBit : block_[Packed] & ~TransparentBit);
    SubImage().SetTransparent(value);
}

uint8_t TGIFGraphicControlExtension::TransparentColorIndex() const
{
    return block_[TransparentIndex];
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int value)
{
    const int count = SubImage().ActiveColorMap().Count();
    // With an empty colour map there is nothing to check against, so the low 8 bits of value are
    // stored.
    if (count > 0 && (value < 0 || value >= count)) {
        ReportWarning(QStringLiteral("Invalid color index"));
        value = 0;
    }
    // The frame is told only of a real change.
    if (block_[TransparentIndex] == uint8_t(value))
        return;
    block_[TransparentIndex] = uint8_t(value);
    SubImage().TransparentIndexChanged();
}

// ---- TGIFApplicationExtension

void TGIFApplicationExtension::SetIdentification(std::string_view text)
{
    identification_.fill(0);
    std::copy_n(text.begin(), std::min(text.size(), identification_.size()), identification_.begin());
}

void TGIFApplicationExtension::LoadFromStream(MemoryStream& stream)
{
    ReadIntroducer(stream);
    uint8_t size = 0;
    ReadByte(stream, size);
    // A size of 10 is let through and leaves the last byte zero; 0 to 9 raise, and so does a
    // missing size byte, which counts as 0.
    if (size < IdentificationSize && size != 10)
        throw GIFException("Unsupported Application Extension block size");
    // An identification block shorter than 11 bytes takes what it declares; longer ones are cut.
    identification_.fill(0);
    const size_t taken = std::min<size_t>(size, IdentificationSize);
    stream.Read(identification_.data(), taken);
    // Skips what was not taken, so the sub-blocks are read from their start: a size of 14 takes 11
    // and skips 3. The limit keeps the position inside the data.
    stream.Seek(std::min(stream.Position() + (size - taken), stream.Size()));
    LoadSubBlocks(stream);
}

// ---- TGIFAppExtNSLoop

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage& frame) : TGIFApplicationExtension(frame)
{
    // For a newly made block; loading replaces it with the identification in the file.
    SetIdentification("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::LoadSubBlocks(MemoryStream& stream)
{
    enum : uint8_t { LoopId = 1, BufferId = 2 };
    std::vector<uint8_t> block;
    while (ReadSubBlock(stream, block)) {
        if (block.empty())
            continue;
        // Only the low three bits choose the kind; other kinds are passed over, so the list is
        // still read to its end.
        switch (block[0] & 0x07) {
        case LoopId:
            if (block.size() < 3)
                throw GIFException("Invalid GIF data");
            // Bytes 1, 5, 0 give 5 passes.
            loopCount_ = uint16_t(block[1] | block[2] << 8);
            break;
        case BufferId:
            if (block.size() < 5)
                throw GIFException("Invalid GIF data");
            bufferHint_ = uint32_t(block[1]) | uint32_t(block[2]) << 8 | uint32_t(block[3]) << 16 |
                          uint32_t(block[4]) << 24;
            break;
        default:
            break;
        }
    }
}

// ---- TGIFUnknownAppExtension

void TGIFUnknownAppExtension::LoadSubBlocks(MemoryStream& stream)
{
    // Loading again replaces the earlier blocks instead of adding to them.
    blocks_.clear();
    std::vector<uint8_t> block;
    while (ReadSubBlock(stream, block))
        if (!block.empty())
            blocks_.push_back(block);
}

// ---- TGIFCommentExtension

void TGIFCommentExtension::LoadFromStream(MemoryStream& stream)
{
    ReadIntroducer(stream);
    text_ = ReadSubBlockText(stream);
}

// ---- TGIFTextExtension

void TGIFTextExtension::LoadFromStream(MemoryStream& stream)
{
    ReadIntroducer(stream);
    uint8_t size = 0;
    ReadByte(stream, size);
    header_.resize(size);
    // Shrinks to what was read, so a cut-off header holds no made-up bytes.
    header_.resize(stream.Read(header_.data(), size));
    text_ = ReadSubBlockText(stream);
}

} // namespace gif
