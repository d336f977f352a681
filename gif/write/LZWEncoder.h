#pragma once
#include "gif/write/LZWBlockWriter.h"
#include "gif/write/LZWDictionary.h"
#include "gif/Stream.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace gif {

// One frame as the encoder takes it.
struct LZWFrame {
    const uint8_t* Pixels = nullptr;  // Width × Height indices, rows top to bottom; may be none
    int Width = 0;                    // pixels
    int Height = 0;                   // pixels
    bool Interlaced = false;
    int BitsPerPixel = 1;             // 1..8
    int ColorLimit = 2;               // indices below it are valid
    bool InRange = false;             // every index is known to be below ColorLimit: none is checked
};

// Turns one frame's pixel indices into GIF image data: the LZW minimum code size byte, the
// variable-length codes packed least significant bit first into data sub-blocks, and the
// block terminator.
class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Writes the complete image data of one frame at the stream's position.
    //   bitsPerPixel: 1..8 (raised to a minimum code size of at least 2)
    //   pixels: width × height indices, rows top to bottom; none (or an empty size) writes
    //           only the end code
    //   colorLimit: number of valid indices; an index at or above it raises GIFException
    //           "Color not in color table", leaving the bytes written so far and no terminator
    void Compress(OutputStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                  const uint8_t* pixels, int colorLimit);
    void Compress(OutputStream& stream, const LZWFrame& frame);

protected:
    // Compress in three steps: the minimum code size byte and the encoder's state, the codes,
    // and the end code with the last sub-block and the terminator.
    void Begin(OutputStream& stream, const LZWFrame& frame);
    void Finish();

    // Appends one code at the current width.
    virtual void EmitCode(int code);
    // Writes a clear code and empties the dictionary.
    virtual void ResetTable() = 0;
    // The compression loop over all pixels.
    virtual void EncodePixels() = 0;

    // Calls run(begin, end) for each stretch of pixels in encoding order: the whole buffer,
    // or for an interlaced frame each row in the order of the four GIF interlace passes.
    template <class Run>
    void ForEachRun(Run&& run) const;

    [[noreturn]] static void ColorError();

    // Appends code at width to the bits waiting for the block at cursor; whole bytes move on.
    static void Pack(uint64_t& bits, int& count, uint8_t*& cursor, int code, int width, TGIFWriter& writer);

    int ColorLimit = 0;
    bool InRange = false;  // the frame's indices need no check against ColorLimit
    uint8_t MinCodeSize = 2;  // 2..8
    int InitialWidth = 3;     // bits, MinCodeSize + 1
    int CodeWidth = 3;        // bits, InitialWidth..12
    int MaxCode = 7;          // 2^CodeWidth - 1, or 4096 at 12 bits
    int ClearCode = 4;        // 2^MinCodeSize
    int EndCode = 5;          // ClearCode + 1
    uint64_t BitBuffer = 0;   // pending bits, least significant first
    int BitCount = 0;         // valid bits in BitBuffer, 0..7 between codes
    int Width = 0;            // pixels
    int Height = 0;           // pixels
    bool Interlaced = false;
    const uint8_t* Pixels = nullptr;
    OutputStream* Output = nullptr;         // during Compress
    std::optional<TGIFWriter> Writer;  // during Compress

private:
    void Abort();
};

// The LZW encoder of the GIF format, with these choices: a clear code starts every frame, a
// clear code follows once code 4094 has been assigned (4095 never is), the code width grows
// only after the entry 2^width has been made (no early change), and no clear code precedes
// the end code.
class TLZWEncoder : public TGIFEncoder {
public:
    TLZWEncoder();
    // Uses a table owned by the caller, so that a save prepares it once for all frames.
    explicit TLZWEncoder(LZWDictionary& table);
    ~TLZWEncoder() override;

    // Frames encoded together in CompressGroup, at most.
    static constexpr int MaxGroup = 3;
    // Whether CompressGroup takes the frame: it has pixels, no interlacing, at most 16 colours
    // and no index at or above its colour limit.
    static bool CanGroup(const LZWFrame& frame);
    // The image data of 2..MaxGroup frames that CanGroup accepts, frame k to outs[k] through
    // encoders[k], each byte for byte what Compress writes for it. The frames are independent
    // LZW streams with their own tables; one loop steps them all, so that the processor
    // overlaps their chains of dependent table loads.
    static void CompressGroup(TLZWEncoder* const* encoders, OutputStream* const* outs, const LZWFrame* frames,
                              int count);

protected:
    void EmitCode(int code) override;
    void ResetTable() override;
    void EncodePixels() override;

private:
    static constexpr int LastCode = 4095;  // never assigned: the table is reset instead

    // The width for the codes after one just written.
    static void Widen(int nextCode, int& width, int& maxCode);

    struct EncodeLoop;

    // Sizes and empties the dictionary and writes the first clear code.
    void StartTable();
    template <bool Rows>
    void EncodeRun(const uint8_t* pixel, const uint8_t* end);
    // The run of the pixel at `at` after a miss, taken out of the compression loop, whose state
    // waits in the encoder meanwhile. Returns the run's last pixel; Prefix is the string there.
    template <bool Rows>
    [[gnu::noinline]] const uint8_t* TakeRun(const uint8_t* at, const uint8_t* end);
    template <int Count>
    static void EncodeGroupRun(TLZWEncoder* const* encoders, size_t from, size_t to);
    static bool MostlyRuns(const LZWFrame& frame);

    std::unique_ptr<LZWDictionary> ownTable_;
    LZWDictionary& table_;
    int NextCode = 6;           // code the next dictionary entry receives
    bool ClearPending = false;  // the next code written is a clear code
    int Prefix = 0;             // code of the string matched so far
};

template <class Run>
void TGIFEncoder::ForEachRun(Run&& run) const
{
    if (!Interlaced) {
        run(Pixels, Pixels + size_t(Width) * size_t(Height));
        return;
    }
    static constexpr int PassStart[4] = {0, 4, 2, 1};
    static constexpr int PassStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = PassStart[pass]; y < Height; y += PassStep[pass]) {
            const uint8_t* row = Pixels + size_t(y) * size_t(Width);
            run(row, row + Width);
        }
}

} // namespace gif
