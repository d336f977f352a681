#include "gif/write/LZWEncoder.h"

#include "gif/GIFException.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gif {

namespace {

// First pixel at or above limit, or end. Checked ahead of the compression loop, 64 pixels to a
// branch, so the loop itself carries no per-pixel test.
const uint8_t* FirstOutOfRange(const uint8_t* begin, const uint8_t* end, int limit)
{
    if (limit > 255)
        return end;
    if (limit <= 0)
        return begin;
    const auto below = uint8_t(limit);
    const uint8_t* p = begin;
#if defined(__SSE2__)
    // A saturating subtraction of limit - 1 leaves a non-zero byte exactly where a pixel is at or
    // above limit.
    const __m128i highestValid = _mm_set1_epi8(char(below - 1));
    const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    for (; end - p >= 64; p += 64) {
        const __m128i highest = _mm_max_epu8(_mm_max_epu8(load(p), load(p + 16)), _mm_max_epu8(load(p + 32), load(p + 48)));
        const __m128i over = _mm_subs_epu8(highest, highestValid);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF)
            break;
    }
#endif
    return std::find_if(p, end, [below](uint8_t v) { return v >= below; });
}

// Eight pixels as one word, the first in its lowest byte (Pack already needs a little-endian machine).
uint64_t EightPixels(const uint8_t* at)
{
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

constexpr uint64_t EightTimes(unsigned pixel)
{
    return 0x0101010101010101u * pixel;
}

// The first pixel from `from` on that differs from pixel, or end. Long runs are the point, so
// it tests 32 pixels with one branch before finding the one that differs.
const uint8_t* RunEnd(const uint8_t* from, const uint8_t* end, unsigned pixel)
{
    const uint64_t same = EightTimes(pixel);
    for (; end - from >= 32; from += 32)
        if (((EightPixels(from) ^ same) | (EightPixels(from + 8) ^ same) | (EightPixels(from + 16) ^ same) |
             (EightPixels(from + 24) ^ same)) != 0)
            break;
    for (; end - from >= 8; from += 8)
        if (const uint64_t differ = EightPixels(from) ^ same)
            return from + std::countr_zero(differ) / 8;
    while (from != end && *from == pixel)
        ++from;
    return from;
}

}  // namespace

inline void TGIFEncoder::Pack(uint64_t& bits, int& count, uint8_t*& cursor, int code, int width, TGIFWriter& writer)
{
    bits |= uint64_t(code) << count;
    count += width;
    // Stores all 8 bytes and keeps the complete ones: no loop and no branch per byte. The
    // buffer's bytes must lie in memory lowest first, as GIF packs codes.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(cursor, &bits, sizeof bits);
    cursor += count >> 3;
    bits >>= count & ~7;
    count &= 7;
    if (cursor >= writer.BlockEnd()) [[unlikely]]
        cursor = writer.Spill(cursor);
}

void TGIFEncoder::ColorError()
{
    throw GIFException("Color not in color table");
}

void TGIFEncoder::Compress(OutputStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                           const uint8_t* pixels, int colorLimit)
{
    Compress(stream, {pixels, width, height, interlaced, bitsPerPixel, colorLimit});
}

void TGIFEncoder::Compress(OutputStream& stream, const LZWFrame& frame)
{
    Begin(stream, frame);
    try {
        if (frame.Pixels != nullptr && frame.Height > 0 && frame.Width > 0)
            EncodePixels();
        Finish();
    } catch (const WriteError&) {
        Writer.reset();
        throw;
    } catch (...) {
        Abort();
        throw;
    }
}

void TGIFEncoder::Begin(OutputStream& stream, const LZWFrame& frame)
{
    ColorLimit = frame.ColorLimit;
    InRange = frame.InRange;
    MinCodeSize = uint8_t(std::max(frame.BitsPerPixel, 2));
    InitialWidth = MinCodeSize + 1;
    stream.WriteByte(MinCodeSize);

    CodeWidth = InitialWidth;
    MaxCode = (1 << CodeWidth) - 1;
    ClearCode = 1 << MinCodeSize;
    EndCode = ClearCode + 1;
    BitBuffer = 0;
    BitCount = 0;
    Width = frame.Width;
    Height = frame.Height;
    Interlaced = frame.Interlaced;
    Pixels = frame.Pixels;
    Output = &stream;
    Writer.emplace(stream);
}

void TGIFEncoder::Finish()
{
    EmitCode(EndCode);
    Writer->Close();
    Writer.reset();
    Output->WriteByte(0x00);
}

// The data cut off by an error still reaches the stream, without terminator; a write error
// while doing so must not hide the first error.
void TGIFEncoder::Abort()
{
    try {
        Writer->Close();
    } catch (const WriteError&) {
    }
    Writer.reset();
}

void TGIFEncoder::EmitCode(int code)
{
    uint8_t* cursor = Writer->Cursor();
    Pack(BitBuffer, BitCount, cursor, code, CodeWidth, *Writer);
    if (code == EndCode && BitCount > 0) {
        // The last byte's unused high bits are zero.
        *cursor++ = uint8_t(BitBuffer);
        BitBuffer = 0;
        BitCount = 0;
        if (cursor >= Writer->BlockEnd())
            cursor = Writer->Spill(cursor);
    }
    Writer->SetCursor(cursor);
}

// One bit more once the next entry has passed the largest code of the current width (no early
// change); at 12 bits MaxCode is 4096, which the next entry never passes.
inline void TLZWEncoder::Widen(int nextCode, int& width, int& maxCode)
{
    if (nextCode > maxCode) {
        ++width;
        maxCode = width == 12 ? 4096 : (1 << width) - 1;
    }
}

TLZWEncoder::TLZWEncoder() : ownTable_(std::make_unique<LZWDictionary>()), table_(*ownTable_) {}

TLZWEncoder::TLZWEncoder(LZWDictionary& table) : table_(table) {}

TLZWEncoder::~TLZWEncoder() = default;

void TLZWEncoder::EmitCode(int code)
{
    TGIFEncoder::EmitCode(code);
    if (ClearPending) {
        CodeWidth = InitialWidth;
        MaxCode = (1 << CodeWidth) - 1;
        ClearPending = false;
    } else {
        Widen(NextCode, CodeWidth, MaxCode);
    }
}

void TLZWEncoder::ResetTable()
{
    ClearPending = true;
    TLZWEncoder::EmitCode(ClearCode);
    table_.Clear();
    NextCode = ClearCode + 2;
}

void TLZWEncoder::StartTable()
{
    table_.Prepare(ColorLimit);
    ResetTable();
}

void TLZWEncoder::EncodePixels()
{
    StartTable();
    bool started = false;
    ForEachRun([&](const uint8_t* begin, const uint8_t* end) {
        const uint8_t* valid = InRange ? end : FirstOutOfRange(begin, end, ColorLimit);
        if (!started && begin != end) {
            if (begin == valid)
                ColorError();
            Prefix = *begin++;
            started = true;
        }
        if (table_.StoresRows())
            EncodeRun<true>(begin, valid);
        else
            EncodeRun<false>(begin, valid);
        if (valid != end)
            ColorError();
    });
    TLZWEncoder::EmitCode(Prefix);
}

// What the compression loop changes on a miss, held apart from the encoder while the loop runs
// so that it can stay in registers. The loop keeps the entry of the string matched so far
// itself: a pixel that extends the match costs one table load, and only a miss writes a code.
struct TLZWEncoder::EncodeLoop {
    explicit EncodeLoop(TLZWEncoder& encoder)
        : Encoder(encoder), Dictionary(encoder.table_), Table(encoder.table_.Data()), Shift(encoder.table_.RowShift()),
          Writer(*encoder.Writer)
    {
        Load();
    }

    void Load()
    {
        Bits = Encoder.BitBuffer;
        Count = Encoder.BitCount;
        Cursor = Writer.Cursor();
        Width = Encoder.CodeWidth;
        MaxCode = Encoder.MaxCode;
        Next = Encoder.NextCode;
    }

    void Store() const
    {
        Encoder.BitBuffer = Bits;
        Encoder.BitCount = Count;
        Writer.SetCursor(Cursor);
        Encoder.CodeWidth = Width;
        Encoder.MaxCode = MaxCode;
        Encoder.NextCode = Next;
    }

    template <bool Rows>
    uint32_t Slot(uint32_t prefix, unsigned pixel) const
    {
        return (Rows ? prefix : prefix << Shift) | pixel;
    }

    // The string so far (prefix, with no entry for pixel at slot) is done: write its code,
    // enter the longer string, or start a new table when the codes are used up. Returns the
    // entry of the pixel alone, the next string. Inlined even in the loop over several frames,
    // where a call would cost about as much as the work.
    template <bool Rows>
    [[gnu::always_inline]] uint32_t Miss(uint32_t prefix, uint32_t slot, unsigned pixel)
    {
        // Worked on in locals: the packer's byte store may alias any member, which would
        // otherwise be read again after it.
        uint64_t bits = Bits;
        int count = Count;
        uint8_t* cursor = Cursor;
        int width = Width;
        int maxCode = MaxCode;
        const int next = Next;
        const int shift = Shift;
        Pack(bits, count, cursor, int(Rows ? prefix >> shift : prefix), width, Writer);
        Widen(next, width, maxCode);
        Bits = bits;
        Count = count;
        Cursor = cursor;
        Width = width;
        MaxCode = maxCode;
        if (next < LastCode) [[likely]] {
            Dictionary.Assign(slot, Rows ? uint32_t(next) << shift : uint32_t(next));
            Next = next + 1;
        } else {
            Store();
            Encoder.ResetTable();
            Load();
        }
        return Rows ? pixel << shift : pixel;
    }

    // A miss at pixel *at, as Miss; when a run of that pixel follows, the run is matched at once
    // (TakeRun) and at moves to its last pixel. Returns the entry of the string matched at at.
    template <bool Rows>
    [[gnu::always_inline]] uint32_t MissThenRun(uint32_t prefix, uint32_t slot, const uint8_t*& at, const uint8_t* end)
    {
        const unsigned pixel = *at;
        const uint32_t next = Miss<Rows>(prefix, slot, pixel);
        // Short runs cost less pixel by pixel than the detour.
        if (end - at <= RunFrom || EightPixels(at + 1) != EightTimes(pixel)) [[likely]]
            return next;
        at = OutOfLoop<Rows>(at, end);
        return Dictionary.EntryOf(Encoder.Prefix);
    }

    // The run at `at` taken (TakeRun) by a call with the state in the encoder: the loop's own
    // object never has its address taken, so that the compiler keeps it in registers. Returns the
    // run's last pixel, the encoder's Prefix the string matched there.
    template <bool Rows>
    [[gnu::always_inline]] const uint8_t* OutOfLoop(const uint8_t* at, const uint8_t* end)
    {
        Store();
        at = Encoder.TakeRun<Rows>(at, end);
        Load();
        return at;
    }

    // Pixels after a miss that must repeat its pixel for TakeRun to be worth its detour.
    static constexpr ptrdiff_t RunFrom = 8;

    struct Taken {
        const uint8_t* last;  // last pixel of the run
        uint32_t entry;       // string matched there
    };

    // The string is the one pixel c at `at`, and at least RunFrom more c follow. Pixel by pixel
    // the string would grow through c, cc, ccc, ... as long as the table holds them, which is
    // the dictionary's chain for c: the run goes to the chain's end in one step, writes that
    // string as a miss (the chain grows by one, or the table starts again) and starts again from
    // c, to the end of the run. Codes, entries and clear codes are those of the loop.
    template <bool Rows>
    Taken TakeRun(const uint8_t* at, const uint8_t* end)
    {
        const unsigned pixel = *at;
        const uint8_t* const last = RunEnd(at + 1 + RunFrom, end, pixel) - 1;
        size_t left = size_t(last - at);  // pixels of the run after the string
        const uint16_t* const run = Dictionary.Run(pixel);
        int known = Dictionary.KnownRun(pixel);
        int length = 1;  // of the string, all pixel
        for (;;) {
            const size_t step = std::min(left, size_t(known - length));
            length += int(step);
            left -= step;
            if (left == 0)
                break;
            const uint32_t entry = run[length - 1];
            Miss<Rows>(entry, Slot<Rows>(entry, pixel), pixel);
            --left;
            length = 1;
            known = Dictionary.KnownRun(pixel);
        }
        return {last, run[length - 1]};
    }

    TLZWEncoder& Encoder;
    LZWDictionary& Dictionary;
    const uint16_t* const Table;
    const int Shift;
    TGIFWriter& Writer;
    uint64_t Bits = 0;
    int Count = 0;
    uint8_t* Cursor = nullptr;
    int Width = 0;
    int MaxCode = 0;
    int Next = 0;
};

template <bool Rows>
const uint8_t* TLZWEncoder::TakeRun(const uint8_t* at, const uint8_t* end)
{
    EncodeLoop loop(*this);
    const EncodeLoop::Taken taken = loop.TakeRun<Rows>(at, end);
    loop.Store();
    Prefix = table_.CodeOf(taken.entry);
    return taken.last;
}

template <bool Rows>
void TLZWEncoder::EncodeRun(const uint8_t* pixel, const uint8_t* end)
{
    EncodeLoop loop(*this);
    const uint16_t* const table = loop.Table;
    uint32_t prefix = table_.EntryOf(Prefix);
    for (; pixel != end; ++pixel) {
        const uint32_t slot = loop.Slot<Rows>(prefix, *pixel);
        const uint32_t child = table[slot];
        prefix = child != 0 ? child : loop.MissThenRun<Rows>(prefix, slot, pixel, end);
    }
    Prefix = table_.CodeOf(prefix);
    loop.Store();
}

// Pixels from..to of Count frames in one loop; their chains of table loads are independent.
// The steps are spelled out per frame (a fold over the frame index), so that each frame's
// prefix, table and pixels stay in registers. Runs are not taken here (see CompressGroup).
template <int Count>
void TLZWEncoder::EncodeGroupRun(TLZWEncoder* const* encoders, size_t from, size_t to)
{
    [&]<size_t... K>(std::index_sequence<K...>) {
        EncodeLoop loops[Count] = {EncodeLoop(*encoders[K])...};
        const uint16_t* const tables[Count] = {loops[K].Table...};
        const uint8_t* const pixels[Count] = {encoders[K]->Pixels...};
        uint32_t prefixes[Count] = {encoders[K]->table_.EntryOf(encoders[K]->Prefix)...};
        for (size_t i = from; i < to; ++i) {
            const unsigned p[Count] = {pixels[K][i]...};
            const uint32_t slots[Count] = {(prefixes[K] | p[K])...};
            const uint32_t children[Count] = {tables[K][slots[K]]...};
            ((prefixes[K] = children[K] != 0 ? children[K] : loops[K].template Miss<true>(prefixes[K], slots[K], p[K])),
             ...);
        }
        ((encoders[K]->Prefix = encoders[K]->table_.CodeOf(prefixes[K]), loops[K].Store()), ...);
    }(std::make_index_sequence<Count>{});
}

// Whether at least half of the frame's pixels lie in stretches of eight equal ones (counted in
// aligned words, which is close enough and costs a fraction of the encoding).
bool TLZWEncoder::MostlyRuns(const LZWFrame& f)
{
    // Every fourth group of eight pixels is enough to tell: the answer only picks the faster
    // loop, both write the same codes.
    constexpr size_t Stride = 4;
    const size_t words = size_t(f.Width) * size_t(f.Height) / 8;
    size_t sampled = 0, uniform = 0;
    for (size_t w = 0; w < words; w += Stride, ++sampled) {
        const uint64_t word = EightPixels(f.Pixels + 8 * w);
        uniform += word == EightTimes(unsigned(word & 0xFF));
    }
    return sampled > 0 && 2 * uniform >= sampled;
}

bool TLZWEncoder::CanGroup(const LZWFrame& f)
{
    const size_t n = size_t(std::max(f.Width, 0)) * size_t(std::max(f.Height, 0));
    return f.Pixels != nullptr && n > 0 && !f.Interlaced && f.ColorLimit <= 16 &&
           (f.InRange || FirstOutOfRange(f.Pixels, f.Pixels + n, f.ColorLimit) == f.Pixels + n);
}

void TLZWEncoder::CompressGroup(TLZWEncoder* const* encoders, OutputStream* const* outs, const LZWFrame* frames,
                                int count)
{
    size_t common = SIZE_MAX;
    for (int k = 0; k < count; ++k) {
        TLZWEncoder& e = *encoders[k];
        e.Begin(*outs[k], frames[k]);
        e.StartTable();
        e.Prefix = frames[k].Pixels[0];
        common = std::min(common, size_t(frames[k].Width) * size_t(frames[k].Height));
    }
    // Frames of a group follow one another in an animation and look alike. Mostly long runs go
    // faster one frame at a time, where a run takes one step (TakeRun), than in the lockstep loop,
    // which goes pixel by pixel: taking runs there too costs it more on text than it saves
    // (measured by bench_lzw and bench_save).
    if (MostlyRuns(frames[0]))
        common = 1;
    static_assert(MaxGroup == 3);
    if (count == 2)
        EncodeGroupRun<2>(encoders, 1, common);
    else
        EncodeGroupRun<3>(encoders, 1, common);
    for (int k = 0; k < count; ++k) {
        TLZWEncoder& e = *encoders[k];
        e.EncodeRun<true>(e.Pixels + common, e.Pixels + size_t(frames[k].Width) * size_t(frames[k].Height));
        e.TLZWEncoder::EmitCode(e.Prefix);
        e.Finish();
    }
}

} // namespace gif
