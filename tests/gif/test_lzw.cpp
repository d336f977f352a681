// Image data of single frames: exact bytes where the format leaves a choice, the code stream's
// structure where it does not, and both independent decoders for the pixels.
#include "support_decode.h"
#include "support_model.h"

#include "gif/GIFException.h"
#include "gif/write/LZWBlockWriter.h"
#include "gif/write/LZWEncoder.h"
#include "gif/write/LZWFrameGroup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Frame {
    int bitsPerPixel = 1;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int colorLimit = 2;
    bool interlaced = false;
};

std::vector<uint8_t> Compress(const Frame& f, bool withBuffer = true, gif::LZWDictionary* table = nullptr)
{
    gif::MemoryStream stream;
    if (table) {
        gif::TLZWEncoder encoder(*table);
        encoder.Compress(stream, f.bitsPerPixel, f.width, f.height, f.interlaced,
                         withBuffer ? f.pixels.data() : nullptr, f.colorLimit);
    } else {
        gif::TLZWEncoder encoder;
        encoder.Compress(stream, f.bitsPerPixel, f.width, f.height, f.interlaced,
                         withBuffer ? f.pixels.data() : nullptr, f.colorLimit);
    }
    return stream.Bytes();
}

Frame Uniform(int bitsPerPixel, int width, int height, uint8_t index)
{
    return {bitsPerPixel, width, height, std::vector<uint8_t>(size_t(width * height), index), 1 << bitsPerPixel};
}

Frame Noise(int bitsPerPixel, int width, int height, unsigned seed)
{
    Frame f = Uniform(bitsPerPixel, width, height, 0);
    std::mt19937 random(seed);
    for (auto& p : f.pixels)
        p = uint8_t(random() & unsigned(f.colorLimit - 1));
    return f;
}

// What a decoder sees in image data: the sub-block sizes and the codes at their widths, read
// by the standard GIF rule (a code is one bit wider once the decoder's next entry reaches
// 2^width, at most 12 bits).
struct CodeStream {
    int minCodeSize = 0;
    std::vector<int> blockSizes;
    bool terminated = false;  // a zero-length block ends the data, and nothing follows it
    struct Code {
        int value, width;
    };
    std::vector<Code> codes;
};

CodeStream Parse(const std::vector<uint8_t>& data)
{
    CodeStream s;
    s.minCodeSize = data.at(0);
    std::vector<uint8_t> bytes;
    size_t pos = 1;
    while (pos < data.size()) {
        const int n = data[pos++];
        if (n == 0) {
            s.terminated = pos == data.size();
            break;
        }
        s.blockSizes.push_back(n);
        bytes.insert(bytes.end(), data.begin() + std::ptrdiff_t(pos),
                     data.begin() + std::ptrdiff_t(std::min(pos + size_t(n), data.size())));
        pos += size_t(n);
    }
    const int clear = 1 << s.minCodeSize, end = clear + 1;
    int width = s.minCodeSize + 1, next = clear + 2;
    bool first = true;
    size_t bit = 0;
    while (bit + size_t(width) <= bytes.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((bytes[bit / 8] >> (bit % 8)) & 1) << i;
        s.codes.push_back({code, width});
        if (code == clear) {
            width = s.minCodeSize + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (code == end)
            break;
        if (!first)
            ++next;
        first = false;
        if (next >= (1 << width) && width < 12)
            ++width;
    }
    return s;
}

// Both decoders give back exactly the frame's pixels.
void ExpectDecodersReproduce(const std::vector<uint8_t>& data, const Frame& f)
{
    const std::vector<uint8_t> file = WrapImageData(data, f.width, f.height, f.bitsPerPixel, f.interlaced);
    const GiflibFile gif = DecodeWithGiflib(file);
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].indices, f.pixels) << "giflib decodes other pixels";
    const PillowFile pil = DecodeWithPillow(file);
    ASSERT_EQ(pil.frameCount, 1);
    ASSERT_TRUE(pil.frames[0].indices.has_value()) << pil.frames[0].mode;
    EXPECT_EQ(*pil.frames[0].indices, f.pixels) << "Pillow decodes other pixels";
}

// ---- exact bytes

struct ExactCase {
    const char* name;
    Frame frame;
    bool withBuffer;
    std::vector<uint8_t> expected;
};

void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExactImageData : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactImageData, BytesAreAsSpecifiedAndDecode)
{
    const ExactCase& c = GetParam();
    const std::vector<uint8_t> data = Compress(c.frame, c.withBuffer);
    EXPECT_EQ(Hex(data), Hex(c.expected));
    if (c.withBuffer && c.frame.width > 0 && c.frame.height > 0)
        ExpectDecodersReproduce(data, c.frame);
}

Frame ZeroSized(int width, int height)
{
    Frame f = Uniform(1, 2, 2, 0);
    f.width = width;
    f.height = height;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExactImageData,
    testing::Values(
        // clear 4, 0, 6, 0 at 3 bits, then the end code 5 already at 4 bits
        ExactCase{"TwoByTwoZeros", Uniform(1, 2, 2, 0), true, Bytes({0x02, 0x02, 0x84, 0x51, 0x00})},
        ExactCase{"FourByOneAlternating", {1, 4, 1, {0, 1, 0, 1}, 2}, true, Bytes({0x02, 0x02, 0x44, 0x5C, 0x00})},
        ExactCase{"ThirtyTwoByEightZeros", Uniform(1, 32, 8, 0), true,
                  Bytes({0x02, 0x0E, 0x84, 0x8F, 0xA9, 0xCB, 0xED, 0x0F, 0xA3, 0x9C, 0xB4, 0xDA, 0x8B, 0xB3, 0x3E, 0x05,
                         0x00})},
        // a two-bit frame uses the same minimum code size as a one-bit one
        ExactCase{"TwoBitsTwoByTwoZeros", Uniform(2, 2, 2, 0), true, Bytes({0x02, 0x02, 0x84, 0x51, 0x00})},
        // the end code alone
        ExactCase{"NoPixelBuffer", Uniform(1, 2, 2, 0), false, Bytes({0x02, 0x01, 0x05, 0x00})},
        ExactCase{"NoPixelBufferTwoBits", Uniform(2, 2, 2, 0), false, Bytes({0x02, 0x01, 0x05, 0x00})},
        ExactCase{"ZeroWidth", ZeroSized(0, 2), true, Bytes({0x02, 0x01, 0x05, 0x00})},
        ExactCase{"ZeroHeight", ZeroSized(2, 0), true, Bytes({0x02, 0x01, 0x05, 0x00})},
        ExactCase{"NoPixelBufferEightBits", Uniform(8, 2, 2, 0), false, Bytes({0x08, 0x02, 0x01, 0x01, 0x00})},
        // clear 256, 0, end 257, nine bits each
        ExactCase{"EightBitsOnePixel", Uniform(8, 1, 1, 0), true, Bytes({0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00})},
        // clear 256, 0, the first entry 258, end 257
        ExactCase{"EightBitsThreeZeros", Uniform(8, 3, 1, 0), true,
                  Bytes({0x08, 0x05, 0x00, 0x01, 0x08, 0x0C, 0x08, 0x00})}),
    [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// ---- structure of the code stream

TEST(ImageData, MinimumCodeSizeIsTheBitsPerPixelButAtLeastTwo)
{
    for (int bits = 1; bits <= 8; ++bits) {
        const CodeStream s = Parse(Compress(Noise(bits, 16, 4, unsigned(bits))));
        EXPECT_EQ(s.minCodeSize, std::max(bits, 2)) << bits << " bits per pixel";
        ASSERT_FALSE(s.codes.empty());
        EXPECT_EQ(s.codes.front().value, 1 << s.minCodeSize) << "the data starts with a clear code";
        EXPECT_EQ(s.codes.back().value, (1 << s.minCodeSize) + 1) << "the data ends with the end code";
        EXPECT_TRUE(s.terminated);
    }
}

TEST(ImageData, FramesThatFillTheDictionaryClearAtTwelveBitsAndNeverUseCode4095)
{
    // One bit per pixel is the case where a dictionary of 4089 strings over a two-letter
    // alphabet fills up; eight bits fill it in fewer pixels.
    for (const Frame& f : {Noise(1, 200, 200, 1), Noise(8, 120, 100, 2), Noise(4, 160, 90, 3)}) {
        SCOPED_TRACE(testing::Message() << f.bitsPerPixel << " bits per pixel");
        const std::vector<uint8_t> data = Compress(f);
        const CodeStream s = Parse(data);
        const int clear = 1 << s.minCodeSize, end = clear + 1;
        int clearsAtTwelveBits = 0;
        for (size_t i = 0; i < s.codes.size(); ++i) {
            const auto [value, width] = s.codes[i];
            EXPECT_LE(width, 12);
            EXPECT_LT(value, 4095) << "code " << i;
            if (value == clear && i > 0) {
                EXPECT_EQ(width, 12) << "clear code " << i << " before the dictionary is full";
                ++clearsAtTwelveBits;
            }
        }
        EXPECT_GE(clearsAtTwelveBits, 1);
        ASSERT_GE(s.codes.size(), 2u);
        EXPECT_EQ(s.codes.back().value, end);
        EXPECT_NE(s.codes[s.codes.size() - 2].value, clear) << "no clear code just before the end code";
        EXPECT_TRUE(s.terminated);
        ExpectDecodersReproduce(data, f);
    }
}

TEST(ImageData, SubBlocksHoldOneTo255BytesAndNoEmptyOneBeforeTheTerminator)
{
    for (const Frame& f : {Noise(8, 64, 64, 4), Noise(1, 100, 30, 5)}) {
        const CodeStream s = Parse(Compress(f));
        ASSERT_FALSE(s.blockSizes.empty());
        for (size_t i = 0; i + 1 < s.blockSizes.size(); ++i)
            EXPECT_EQ(s.blockSizes[i], 255) << "block " << i;
        EXPECT_GE(s.blockSizes.back(), 1);
        EXPECT_TRUE(s.terminated);
    }
}

TEST(ImageData, CompressedDataOfExactly255BytesIsOneFullBlockThenTheTerminator)
{
    // 224 distinct pairs at 8 bits: clear, 224 codes and end, 226 x 9 bits = 255 bytes.
    Frame f = Uniform(8, 224, 1, 0);
    for (int i = 0; i < 224; ++i)
        f.pixels[size_t(i)] = uint8_t(i);
    const std::vector<uint8_t> data = Compress(f);
    ASSERT_EQ(data.size(), 1u + 1u + 255u + 1u) << Hex(data);
    EXPECT_EQ(data[0], 8);
    EXPECT_EQ(data[1], 255);
    EXPECT_EQ(data.back(), 0);
    ExpectDecodersReproduce(data, f);

    // One code more spills into a second block of one byte.
    f = Uniform(8, 225, 1, 0);
    for (int i = 0; i < 225; ++i)
        f.pixels[size_t(i)] = uint8_t(i);
    const CodeStream s = Parse(Compress(f));
    EXPECT_THAT(s.blockSizes, testing::ElementsAre(255, 1));
    EXPECT_TRUE(s.terminated);
}

TEST(ImageData, InterlacedFramesAreWrittenInTheFourPassOrder)
{
    // 9 rows, each a different index: pass order 0 8 | 4 | 2 6 | 1 3 5 7.
    Frame f = Uniform(4, 3, 9, 0);
    f.interlaced = true;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 3; ++x)
            f.pixels[size_t(y * 3 + x)] = uint8_t(y);
    const std::vector<uint8_t> data = Compress(f);
    ExpectDecodersReproduce(data, f);

    Frame passOrder = f;
    passOrder.interlaced = false;
    const int order[9] = {0, 8, 4, 2, 6, 1, 3, 5, 7};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 3; ++x)
            passOrder.pixels[size_t(y * 3 + x)] = uint8_t(order[y]);
    EXPECT_EQ(Hex(data), Hex(Compress(passOrder)));
}

// ---- pixels outside the colour limit

struct ColorCase {
    const char* name;
    Frame frame;
};

void PrintTo(const ColorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColorOutsideTheLimit : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorOutsideTheLimit, Raises)
{
    EXPECT_EQ(ErrorOf([&] { Compress(GetParam().frame); }), "Color not in color table");
}

Frame WithPixel(Frame f, size_t at, uint8_t index)
{
    f.pixels[at] = index;
    return f;
}

Frame Limited(Frame f, int limit)
{
    f.colorLimit = limit;
    return f;
}

INSTANTIATE_TEST_SUITE_P(Table, ColorOutsideTheLimit,
                         testing::Values(ColorCase{"IndexTwoInAOneBitFrame", WithPixel(Uniform(1, 4, 4, 0), 9, 2)},
                                         ColorCase{"TheFirstPixel", WithPixel(Uniform(1, 4, 4, 0), 0, 2)},
                                         ColorCase{"TheLastPixel", WithPixel(Uniform(1, 4, 4, 1), 15, 3)},
                                         // a local map of three entries: index 3 is out although two bits could hold it
                                         ColorCase{"IndexEqualToALimitBelowThePowerOfTwo",
                                                   WithPixel(Limited(Uniform(2, 8, 2, 2), 3), 11, 3)},
                                         ColorCase{"EightBitsLimit200",
                                                   WithPixel(Limited(Noise(8, 40, 40, 6), 200), 1000, 200)},
                                         // the highest index a map can hold, 254 before it, in whole blocks of 64
                                         ColorCase{"IndexAtTheLimit255AfterIndicesJustBelow",
                                                   WithPixel(Limited(Uniform(8, 40, 40, 254), 255), 1599, 255)}),
                         [](const testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

TEST(ImageData, IndicesJustBelowTheLimitAreAccepted)
{
    Frame f = Limited(Uniform(2, 8, 2, 2), 3);
    const std::vector<uint8_t> data = Compress(f);
    EXPECT_EQ(data[0], 2);
    ExpectDecodersReproduce(data, f);
}

TEST(ImageData, AnErrorLeavesTheBytesWrittenSoFarAndNoTerminator)
{
    const Frame good = Uniform(1, 32, 8, 0);
    const Frame bad = WithPixel(good, 255, 2);
    gif::MemoryStream stream;
    gif::TLZWEncoder encoder;
    EXPECT_THROW(encoder.Compress(stream, 1, 32, 8, false, bad.pixels.data(), 2), gif::GIFException);
    const std::vector<uint8_t>& cut = stream.Bytes();
    const std::vector<uint8_t> full = Compress(good);

    // The codes for the first 255 pixels fill whole bytes of the one sub-block, which is
    // written with its true length; the bits of an unfinished byte and the terminator are not.
    ASSERT_GE(cut.size(), 3u) << Hex(cut);
    EXPECT_EQ(cut[0], 0x02);
    EXPECT_EQ(size_t(cut[1]), cut.size() - 2) << Hex(cut);
    EXPECT_LT(cut[1], full[1]);
    EXPECT_TRUE(std::equal(cut.begin() + 2, cut.end(), full.begin() + 2)) << Hex(cut) << "\n" << Hex(full);
}

TEST(ImageData, AnErrorAtTheFirstPixelWritesOnlyTheMinimumCodeSize)
{
    // The clear code's 3 bits never complete a byte; at 8 bits its first byte is a sub-block.
    Frame oneBit = WithPixel(Uniform(1, 4, 4, 0), 0, 5);
    gif::MemoryStream a;
    EXPECT_THROW(gif::TLZWEncoder().Compress(a, 1, 4, 4, false, oneBit.pixels.data(), 2), gif::GIFException);
    EXPECT_EQ(Hex(a.Bytes()), "02");

    Frame eightBits = WithPixel(Uniform(8, 4, 4, 0), 0, 250);
    gif::MemoryStream b;
    EXPECT_THROW(gif::TLZWEncoder().Compress(b, 8, 4, 4, false, eightBits.pixels.data(), 200), gif::GIFException);
    EXPECT_EQ(Hex(b.Bytes()), "08 01 00");
}

// ---- one table for many frames

TEST(ImageData, ATableReusedAcrossFramesGivesTheBytesOfAFreshOne)
{
    gif::LZWDictionary table;
    const Frame frames[] = {Noise(8, 50, 50, 7), Noise(1, 90, 90, 8), Uniform(1, 32, 8, 0), Noise(2, 30, 30, 9),
                            Limited(Noise(8, 20, 20, 10), 256)};
    for (const Frame& f : frames)
        EXPECT_EQ(Hex(Compress(f, true, &table)), Hex(Compress(f))) << f.bitsPerPixel << " bits per pixel";


    // A frame that failed half-way leaves nothing behind either.
    EXPECT_THROW(Compress(WithPixel(Noise(7, 50, 50, 11), 2000, 200), true, &table), gif::GIFException);
    const Frame after = Noise(7, 50, 50, 11);
    EXPECT_EQ(Hex(Compress(after, true, &table)), Hex(Compress(after)));
}

// ---- frames in one pass

gif::LZWFrame EncoderFrame(const Frame& f)
{
    return {f.pixels.empty() ? nullptr : f.pixels.data(), f.width, f.height, f.interlaced, f.bitsPerPixel,
            f.colorLimit};
}

Frame TextLike(int width, int height, int shift)
{
    Frame f = Uniform(1, width, height, 0);
    for (int y = 1; y < height - 1; ++y)
        for (int x = 0; x < width; ++x)
            f.pixels[size_t(y * width + x)] = uint8_t(((x + shift) / 3 + y * (x % 5 == 0)) % 4 == 0);
    return f;
}

struct GroupCase {
    const char* name;
    std::vector<Frame> frames;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameGroup : public testing::TestWithParam<GroupCase> {};

TEST_P(FrameGroup, GivesEachFrameTheBytesItGetsOnItsOwn)
{
    const std::vector<Frame>& frames = GetParam().frames;
    const int count = int(frames.size());
    std::vector<gif::LZWFrame> input;
    for (const Frame& f : frames) {
        input.push_back(EncoderFrame(f));
        ASSERT_TRUE(gif::TLZWEncoder::CanGroup(input.back()));
    }
    gif::LZWDictionary tables[gif::TLZWEncoder::MaxGroup];
    std::vector<std::unique_ptr<gif::TLZWEncoder>> encoders;
    gif::MemoryStream outs[gif::TLZWEncoder::MaxGroup];
    std::vector<gif::TLZWEncoder*> encoderPointers;
    std::vector<gif::OutputStream*> outPointers;
    for (int k = 0; k < count; ++k) {
        encoders.push_back(std::make_unique<gif::TLZWEncoder>(tables[k]));
        encoderPointers.push_back(encoders.back().get());
        outPointers.push_back(&outs[k]);
    }
    gif::TLZWEncoder::CompressGroup(encoderPointers.data(), outPointers.data(), input.data(), count);
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(Hex(outs[k].Bytes()), Hex(Compress(frames[size_t(k)]))) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameGroup,
    testing::Values(GroupCase{"TwoScrollingText", {TextLike(160, 40, 0), TextLike(160, 40, 1)}},
                    GroupCase{"ThreeScrollingText", {TextLike(160, 40, 0), TextLike(160, 40, 1), TextLike(160, 40, 2)}},
                    GroupCase{"DifferentSizes", {TextLike(32, 8, 0), TextLike(16, 4, 3), TextLike(24, 8, 1)}},
                    GroupCase{"FirstShortest", {TextLike(8, 2, 0), TextLike(40, 20, 3)}},
                    GroupCase{"OnePixelEach", {Uniform(1, 1, 1, 1), Uniform(1, 1, 1, 0), Uniform(2, 1, 1, 3)}},
                    GroupCase{"DifferentDepths", {Noise(1, 60, 30, 20), Noise(4, 60, 30, 21), Noise(2, 60, 30, 25)}},
                    GroupCase{"LimitBelowThePowerOfTwo", {Limited(Uniform(2, 20, 5, 2), 3), Noise(3, 20, 5, 22)}},
                    // all fill the dictionary, the later ones more often
                    GroupCase{"DictionaryFull",
                              {Noise(1, 200, 200, 23), Noise(4, 200, 120, 24), Noise(3, 220, 200, 26)}}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(FrameGroups, TakeOnlyFramesWithPixelsNoInterlaceAtMost16ColorsAndNoBadIndex)
{
    const Frame good = TextLike(16, 4, 0);
    Frame interlaced = good;
    interlaced.interlaced = true;
    Frame noPixels = good;
    noPixels.pixels.clear();
    Frame zeroWidth = good;
    zeroWidth.width = 0;
    struct Case {
        const char* name;
        Frame frame;
        bool groups;
    };
    const Case cases[] = {{"one bit", good, true},
                          {"sixteen colours", Noise(4, 16, 4, 30), true},
                          {"seventeen colours", Limited(Noise(5, 16, 4, 31), 17), false},
                          {"interlaced", interlaced, false},
                          {"index at the limit", WithPixel(good, 20, 2), false},
                          {"no pixels", noPixels, false},
                          {"zero width", zeroWidth, false}};
    for (const Case& c : cases)
        EXPECT_EQ(gif::TLZWEncoder::CanGroup(EncoderFrame(c.frame)), c.groups) << c.name;
}

TEST(FrameGroups, AGroupTakesRunsOfTwoOrThreeFramesThatAllowIt)
{
    const Frame frames[] = {TextLike(32, 8, 0),   TextLike(32, 8, 1), Noise(8, 30, 20, 40), TextLike(32, 8, 2),
                            WithPixel(TextLike(32, 8, 1), 100, 3), TextLike(64, 8, 0), TextLike(20, 8, 4),
                            TextLike(20, 8, 5),   TextLike(20, 8, 6), TextLike(20, 8, 7)};
    std::vector<gif::LZWFrame> input;
    for (const Frame& f : frames)
        input.push_back(EncoderFrame(f));

    gif::LZWFrameGroup group;
    std::vector<int> sizes;
    for (int i = 0; i < int(input.size());) {
        const int n = group.Encode(&input[size_t(i)], int(input.size()) - i);
        sizes.push_back(n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(Hex({group.Data(k), group.Data(k) + group.Size(k)}), Hex(Compress(frames[i + k])))
                << "frame " << i + k;
        i += std::max(n, 1);
    }
    // Eight bits per pixel and a bad index are left to be encoded alone, and so is a frame
    // with no partner; a group holds at most three frames.
    EXPECT_THAT(sizes, testing::ElementsAre(2, 0, 0, 0, 3, 2));
}

// ---- long runs of one index

// The codes of an LZW encoder with the writer's choices, one pixel and one string at a time
// with a map for the table, in the frame's encoding order; and the pixels at which it cleared
// the table, as positions in that order.
struct PlainCodes {
    std::vector<int> codes;
    std::vector<size_t> clearsAt;
    std::vector<uint8_t> order;  // the pixels in encoding order
};

PlainCodes EncodePlainly(const Frame& f)
{
    PlainCodes out;
    if (f.interlaced) {
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < f.height; y += step)
                out.order.insert(out.order.end(), f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
    } else {
        out.order = f.pixels;
    }
    const int clear = 1 << std::max(f.bitsPerPixel, 2);
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    out.codes.push_back(clear);
    int prefix = out.order.at(0);
    for (size_t i = 1; i < out.order.size(); ++i) {
        const int pixel = out.order[i];
        if (const auto found = table.find({prefix, pixel}); found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.codes.push_back(prefix);
        if (next == 4095) {
            out.codes.push_back(clear);
            out.clearsAt.push_back(i);
            table.clear();
            next = clear + 2;
        } else {
            table[{prefix, pixel}] = next++;
        }
        prefix = pixel;
    }
    out.codes.push_back(prefix);
    out.codes.push_back(clear + 1);
    return out;
}

std::vector<int> CodeValues(const std::vector<uint8_t>& data)
{
    std::vector<int> values;
    for (const CodeStream::Code& code : Parse(data).codes)
        values.push_back(code.value);
    return values;
}

// A frame `width` pixels wide of stretches of one index each, or of noise (a random index below
// the limit for every pixel) where the index is Noisy; the last row is filled with the last one.
constexpr int Noisy = -1;
struct Stretch {
    int index, length;
};

Frame Stretches(int bitsPerPixel, int width, const std::vector<Stretch>& stretches, unsigned seed = 1)
{
    Frame f{bitsPerPixel, width, 0, {}, 1 << bitsPerPixel};
    std::mt19937 random(seed);
    for (const Stretch& s : stretches)
        for (int i = 0; i < s.length; ++i)
            f.pixels.push_back(uint8_t(s.index == Noisy ? random() & unsigned(f.colorLimit - 1) : unsigned(s.index)));
    f.pixels.resize((f.pixels.size() + size_t(width) - 1) / size_t(width) * size_t(width), f.pixels.back());
    f.height = int(f.pixels.size() / size_t(width));
    return f;
}

// Runs of a and b by turns, of lengths around the point where a run is taken in one step and far
// beyond it, in a random order.
Frame Alternating(int bitsPerPixel, int width, int a, int b, unsigned seed)
{
    static constexpr int Lengths[] = {1, 2, 7, 8, 9, 10, 16, 17, 40, 300, 2000};
    std::mt19937 random(seed);
    std::vector<Stretch> stretches;
    for (int i = 0; i < 120; ++i)
        stretches.push_back({i % 2 ? b : a, Lengths[random() % std::size(Lengths)]});
    return Stretches(bitsPerPixel, width, stretches);
}

Frame Interlaced(Frame f)
{
    f.interlaced = true;
    return f;
}

struct RunCase {
    const char* name;
    std::vector<Frame> frames;
    bool clearsInARun;  // the table fills up in the middle of a long run
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongRuns : public testing::TestWithParam<RunCase> {};

// Runs are matched along the table's chain of repetitions, not pixel by pixel; the codes must be
// those of the plain encoder, alone, through one table for all frames and in a group.
TEST_P(LongRuns, GiveTheCodesOfThePlainEncoderOnEveryPath)
{
    const RunCase& c = GetParam();
    gif::LZWDictionary table;
    std::vector<std::vector<uint8_t>> alone;
    bool clearedInARun = false;
    for (const Frame& f : c.frames) {
        SCOPED_TRACE(testing::Message() << "frame " << alone.size());
        const PlainCodes plain = EncodePlainly(f);
        alone.push_back(Compress(f));
        EXPECT_EQ(CodeValues(alone.back()), plain.codes);
        EXPECT_EQ(Hex(Compress(f, true, &table)), Hex(alone.back())) << "one table for all frames";
        for (const size_t at : plain.clearsAt)
            clearedInARun |= at >= 16 && at + 16 < plain.order.size() &&
                             std::all_of(plain.order.begin() + std::ptrdiff_t(at - 16),
                                         plain.order.begin() + std::ptrdiff_t(at + 16),
                                         [&](uint8_t p) { return p == plain.order[at]; });
    }
    EXPECT_EQ(clearedInARun, c.clearsInARun);

    std::vector<gif::LZWFrame> input;
    for (const Frame& f : c.frames)
        input.push_back(EncoderFrame(f));
    if (input.size() < 2 || !std::all_of(input.begin(), input.end(), gif::TLZWEncoder::CanGroup))
        return;
    gif::LZWFrameGroup group;
    ASSERT_EQ(group.Encode(input.data(), int(input.size())), int(input.size()));
    for (size_t k = 0; k < input.size(); ++k)
        EXPECT_EQ(Hex({group.Data(int(k)), group.Data(int(k)) + group.Size(int(k))}), Hex(alone[k]))
            << "frame " << k << " in a group";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongRuns,
    testing::Values(
        RunCase{"OnePixelFrames", {Uniform(1, 1, 1, 0), Uniform(2, 1, 1, 3), Uniform(4, 1, 1, 9)}, false},
        // a run of 64000 pixels outgrows its chain hundreds of times; eight bits index the table
        // by code rather than by row
        RunCase{"RunsLongerThanTheirChain", {Uniform(1, 320, 200, 0), Uniform(4, 320, 200, 15), Uniform(8, 320, 200, 255)},
                false},
        RunCase{"RunsAcrossAClear",
                {Stretches(8, 500, {{Noisy, 3900}, {7, 60000}}),
                 Stretches(1, 500, {{Noisy, 40000}, {1, 60000}, {Noisy, 30000}, {0, 60000}}, 2)},
                true},
        RunCase{"AlternatingRunsOfTwoIndices", {Alternating(1, 160, 0, 1, 3), Alternating(4, 97, 3, 9, 4)}, false},
        RunCase{"InterlacedRowsCutTheRuns", {Interlaced(Alternating(2, 40, 2, 0, 5))}, false},
        // one frame runs ahead of the others in the group, the shortest ends in a run
        RunCase{"GroupOfTextAndABlankFrame", {Uniform(1, 160, 40, 0), TextLike(160, 40, 0), TextLike(160, 40, 1)}, false},
        RunCase{"GroupOfDifferentSizes",
                {Stretches(1, 64, {{1, 5}, {0, 3000}}), Stretches(2, 64, {{Noisy, 500}, {2, 2000}}), Uniform(1, 16, 4, 1)},
                false}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// ---- groups on two threads

// Frames of 64 x 16 in groups of three and two by turns, the later ones with long runs.
struct PipelineInput {
    std::vector<Frame> frames;
    std::vector<gif::LZWFrame> input;
    std::vector<gif::LZWGroupPipeline::Group> groups;
};

PipelineInput GroupsOfFrames(int groupCount)
{
    PipelineInput p;
    for (int n = 0; n < groupCount; ++n) {
        const int count = n % 2 ? 2 : 3;
        p.groups.push_back({int(p.frames.size()), count});
        for (int k = 0; k < count; ++k)
            p.frames.push_back(n < groupCount / 2 ? TextLike(64, 16, n + k)
                                                  : Stretches(1, 64, {{0, 300 + n}, {Noisy, 200}, {1, 500 - n}}, unsigned(n)));
    }
    for (const Frame& f : p.frames)
        p.input.push_back(EncoderFrame(f));
    return p;
}

template <class Group>
void ExpectEachFramesOwnBytes(const Group& group, const PipelineInput& p, size_t n)
{
    const gif::LZWGroupPipeline::Group& g = p.groups[n];
    for (int k = 0; k < g.count; ++k)
        EXPECT_EQ(Hex({group.Data(k), group.Data(k) + group.Size(k)}), Hex(Compress(p.frames[size_t(g.first + k)])))
            << "group " << n << ", frame " << k;
}

constexpr size_t Batch = gif::LZWGroupPipeline::Batch;

TEST(GroupPipeline, HandsEveryGroupOverInOrderWithEachFramesOwnBytes)
{
    // Enough batches for the second thread to come back to its first buffer.
    const PipelineInput p = GroupsOfFrames(int(2 * gif::LZWGroupPipeline::Slots * Batch + Batch + 3));
    gif::LZWGroupPipeline pipeline(p.input.data(), p.groups);
    for (size_t n = 0; n < p.groups.size(); ++n)
        pipeline.Use(n, [&](const auto& group) { ExpectEachFramesOwnBytes(group, p, n); });
}

TEST(GroupPipeline, AWriterThatFailsOnAGroupGetsTheNextOnesAndMayStopEarly)
{
    // Uses fail in the second thread's first batch, at its last group too, which must still hand
    // the buffer back: the batch after the second thread has gone round all its buffers comes in
    // it. The second thread, ahead of the writer, is stopped when the pipeline goes early.
    const size_t round = 2 * gif::LZWGroupPipeline::Slots * Batch;
    const PipelineInput p = GroupsOfFrames(int(round + 4 * Batch));
    const auto fails = [](size_t n) { return n == Batch + 1 || n == 2 * Batch - 1; };
    gif::LZWGroupPipeline pipeline(p.input.data(), p.groups);
    for (size_t n = 0; n <= round + Batch + 2; ++n) {
        const auto use = [&](const auto& group) {
            if (fails(n))
                throw gif::WriteError();
            ExpectEachFramesOwnBytes(group, p, n);
        };
        if (fails(n))
            EXPECT_THROW(pipeline.Use(n, use), gif::WriteError) << "group " << n;
        else
            pipeline.Use(n, use);
    }
}

// ---- the stream

TEST(ImageData, AStreamThatRefusesBytesFailsTheWriteWhereverItStops)
{
    const Frame f = Noise(8, 40, 30, 12);
    const std::vector<uint8_t> full = Compress(f);
    // One table for every attempt, as a save's encoders share theirs: a fresh quarter megabyte
    // for each of about a thousand attempts took minutes under the thread checker.
    gif::LZWDictionary table;
    for (size_t room = 0; room < full.size(); ++room) {
        RefusingStream stream(room);
        gif::TLZWEncoder encoder(table);
        EXPECT_THROW(encoder.Compress(stream, f.bitsPerPixel, f.width, f.height, false, f.pixels.data(), f.colorLimit),
                     gif::WriteError)
            << "room for " << room << " of " << full.size() << " bytes";
        EXPECT_TRUE(std::equal(stream.taken.begin(), stream.taken.end(), full.begin()));
    }
}

TEST(GIFStream, ReadingOrSeekingIsAnInvalidOperation)
{
    gif::MemoryStream target;
    gif::TGIFStream stream(target);
    uint8_t byte = 0;
    EXPECT_EQ(ErrorOf([&] { stream.Read(&byte, 1); }), "Invalid stream operation");
    EXPECT_EQ(ErrorOf([&] { stream.Seek(0); }), "Invalid stream operation");
    EXPECT_EQ(stream.Write("ab", 2), 2u);
    EXPECT_EQ(Hex(target.Bytes()), "61 62");
}

TEST(GIFWriter, CutsWhatItIsGivenIntoSubBlocksOfAtMost255Bytes)
{
    struct Case {
        std::vector<size_t> writes;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {{}, {}},                        // nothing written: not even an empty block
        {{1}, {1}},
        {{255}, {255}},                  // a full block is flushed at once and not again
        {{256}, {255, 1}},
        {{100, 100, 100}, {255, 45}},
        {{600}, {255, 255, 90}},
        {{0}, {}},
    };
    for (const Case& c : cases) {
        gif::MemoryStream target;
        std::vector<uint8_t> expectedData;
        {
            gif::TGIFWriter writer(target);
            uint8_t next = 0;
            for (const size_t n : c.writes) {
                std::vector<uint8_t> chunk(n);
                for (auto& b : chunk)
                    b = next++;
                expectedData.insert(expectedData.end(), chunk.begin(), chunk.end());
                EXPECT_EQ(writer.Write(chunk.data(), n), n);
            }
            writer.Close();
        }
        std::vector<int> blocks;
        std::vector<uint8_t> data;
        const std::vector<uint8_t>& out = target.Bytes();
        for (size_t pos = 0; pos < out.size(); pos += size_t(out[pos]) + 1) {
            blocks.push_back(out[pos]);
            data.insert(data.end(), out.begin() + std::ptrdiff_t(pos) + 1,
                        out.begin() + std::ptrdiff_t(std::min(out.size(), pos + 1 + out[pos])));
        }
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(data, expectedData);
    }
}

}  // namespace
