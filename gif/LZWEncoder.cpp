/*
 * Turns a frame's pixels into LZW codes, packed into sub-blocks between a leading code size byte
 * and a closing zero byte. Compress sets up the state and runs EncodePixels, which checks each run
 * of pixels against the colour limit before EncodeRun matches it in the table. Prefix carries the
 * unfinished string from one run to the next. EmitCode packs the codes and keeps their width in
 * step with NextCode.
 */
#include "gif/LZWEncoder.h"

#include "gif/GIFException.h"

#include <algorithm>

namespace {

// First pixel at or above limit, or end. Checked ahead of the compression loop, in blocks the
// compiler vectorises, so the loop itself carries no per-pixel test.
const uint8_t* FirstOutOfRange(const uint8_t* begin, const uint8_t* end, int limit)
{
    if (limit > 255)
        return end;
    const auto below = uint8_t(std::max(limit, 0));
    constexpr size_t Block = 64;
    const uint8_t* p = begin;
    for (; size_t(end - p) >= Block; p += Block) {
        uint8_t highest = 0;
        for (size_t i = 0; i < Block; ++i)
            highest = std::max(highest, p[i]);
        // The search below finds the exact pixel in this block, and also covers a tail shorter
        // than 64.
        if (highest >= below)
            break;
    }
    return std::find_if(p, end, [below](uint8_t v) { return v >= below; });
}

}  // namespace

void TGIFEncoder::ColorError()
{
    throw GIFException("Color not in color table");
}

void TGIFEncoder::Compress(TStream& stream, int bitsPerPixel, int width, int height,
                           bool interlaced, const uint8_t* pixels, int colorLimit)
{
    ColorLimit = colorLimit;
    // A 1-bit image is raised to 2, which makes ClearCode 4, EndCode 5 and the first codes 3 bits
    // wide.
    MinCodeSize = uint8_t(std::max(bitsPerPixel, 2));
    InitialWidth = MinCodeSize + 1;
    stream.WriteByte(MinCodeSize);

    CodeWidth = InitialWidth;
    MaxCode = (1 << CodeWidth) - 1;
    ClearCode = 1 << MinCodeSize;
    EndCode = ClearCode + 1;
    BitBuffer = 0;
    BitCount = 0;
    Width = width;
    Height = height;
    Interlaced = interlaced;
    Pixels = pixels;

    TGIFWriter writer(stream);
    Writer = &writer;
    try {
        if (pixels != nullptr && height > 0 && width > 0)
            EncodePixels();
        EmitCode(EndCode);
    } catch (const EWriteError&) {
        // The target has refused a write, so the buffered rest is not sent to it again.
        Writer = nullptr;
        throw;
    } catch (...) {
        // The data cut off by the error still reaches the stream; a second failure while
        // doing so must not hide the first.
        try {
            writer.Close();
        } catch (const EWriteError&) {
        }
        Writer = nullptr;
        throw;
    }
    Writer = nullptr;
    writer.Close();
    stream.WriteByte(0x00);
}

void TGIFEncoder::EmitCode(int code)
{
    // Codes fill the buffer from the low bit up: 4 and then 1, both 3 bits wide, give 4 | 1 << 3 =
    // 12.
    BitBuffer |= uint32_t(code) << BitCount;
    BitCount += CodeWidth;
    while (BitCount >= 8) {
        Writer->Put(uint8_t(BitBuffer));
        BitBuffer >>= 8;
        BitCount -= 8;
    }
    // No code follows the end code, so its leftover bits go out as a last byte padded with zeros.
    if (code == EndCode && BitCount > 0) {
        Writer->Put(uint8_t(BitBuffer));
        BitBuffer = 0;
        BitCount = 0;
    }
}

TLZWEncoder::TLZWEncoder() : OwnTable(std::make_unique<TLZWDictionary>()), Table(*OwnTable) {}

TLZWEncoder::TLZWEncoder(TLZWDictionary& table) : Table(table) {}

TLZWEncoder::~TLZWEncoder() = default;

void TLZWEncoder::EmitCode(int code)
{
    TGIFEncoder::EmitCode(code);
    // The clear code has just gone out at the old width; only the codes after it use the initial
    // width.
    if (ClearPending) {
        CodeWidth = InitialWidth;
        MaxCode = (1 << CodeWidth) - 1;
        ClearPending = false;
    } else if (NextCode > MaxCode) {
        ++CodeWidth;
        // At 12 bits the limit is 4096 rather than 4095, so a NextCode of 4096 does not widen
        // codes to 13 bits.
        MaxCode = CodeWidth == 12 ? 4096 : (1 << CodeWidth) - 1;
    }
}

void TLZWEncoder::ResetTable()
{
    ClearPending = true;
    TLZWEncoder::EmitCode(ClearCode);
    Table.Clear();
    // ClearCode and EndCode take two values, so with ClearCode 4 the first new string gets code 6.
    NextCode = ClearCode + 2;
}

void TLZWEncoder::EncodePixels()
{
    Table.Prepare(ColorLimit);
    ResetTable();
    bool started = false;
    ForEachRun([&](const uint8_t* begin, const uint8_t* end) {
        const uint8_t* valid = FirstOutOfRange(begin, end, ColorLimit);
        if (!started && begin != end) {
            if (begin == valid)
                ColorError();
            // The first pixel of the image is a string by itself and needs no lookup.
            Prefix = *begin++;
            started = true;
        }
        // The pixels ahead of a bad one are encoded before the error is raised.
        EncodeRun(begin, valid);
        if (valid != end)
            ColorError();
    });
    // The last matched string is still waiting when the runs end.
    TLZWEncoder::EmitCode(Prefix);
}

// The hot loop: a matched pixel costs one table load; only a miss writes a code.
void TLZWEncoder::EncodeRun(const uint8_t* pixel, const uint8_t* end)
{
    const uint16_t* table = Table.Data();
    const int shift = Table.RowShift();
    int prefix = Prefix;
    for (; pixel != end; ++pixel) {
        const unsigned p = *pixel;
        // With shift 2, prefix 6 and pixel 1 the slot is 25. The range check keeps p within its
        // row; a larger value would land in another prefix's row.
        const uint32_t slot = (uint32_t(prefix) << shift) | p;
        const int code = table[slot];
        if (code != 0) {
            prefix = code;
            continue;
        }
        TLZWEncoder::EmitCode(prefix);
        prefix = int(p);
        // When the codes run out, the missed string is not recorded: the table restarts and p
        // begins the next string.
        if (NextCode >= LastCode)
            TLZWEncoder::ResetTable();
        else
            Table.Assign(slot, NextCode++);
    }
    Prefix = prefix;
}
