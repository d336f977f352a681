// The file writer: blocks, their order and every field, checked as bytes, and every complete
// file read back by giflib and by Pillow.
#include "support_decode.h"
#include "support_model.h"

#include "gif/GIFImage.h"
#include "gif/write/GIFWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <span>
#include <utility>
#include <vector>

using surface::Black;
using surface::Color;
using surface::White;
using testing::ElementsAre;

namespace {

// Saves need only this to get a global table. The sorted flag shows up in the file as bit 0x08 of
// the screen's packed field: two colours give 0x88 when sorted and 0x80 when not.
void SetGlobalMap(gif::TGIFImage& image, const std::vector<Color>& colors, bool sorted)
{
    image.GlobalColorMap().ImportTriples(colors.data(), int(colors.size()));
    image.GlobalColorMap().SetSorted(sorted);
}

// The system's animation: 32 x 8, black and white sorted, the looping extension and a control
// extension on the first frame, a control extension on every other.
void MakeTypical(gif::TGIFImage& image, const std::vector<std::vector<uint8_t>>& frames, const std::vector<int>& delays)
{
    image.SetScreenWidth(32);
    image.SetScreenHeight(8);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Each entry of frames must hold 32 * 8 = 256 indices, and delays must be at least as long
        // as frames, since it is read at the same position without a check.
        gif::TGIFSubImage& frame = Append(image, 32, 8, frames[i]);
        // The loop goes in before the control extension because extensions are written in the
        // order they were added. The expected bytes below, and the test that casts Extensions()[0]
        // to the loop type, depend on it.
        if (i == 0)
            AddLoop(frame);
        AddControl(frame, delays[i]);
    }
    SetGlobalMap(image, {Black, White}, true);
}

// Makes a pattern of 0 and 1 with runs of three lit pixels every twelve, stepped by three from row
// to row. With shift 0, row 1 is lit where x / 3 is 3, 7 and so on, so at x = 9 to 11 and 21 to
// 23; shift 1 moves that to 8 to 10. Shifts that differ by 12 give the same picture.
std::vector<uint8_t> TextLike(int width, int height, int shift)
{
    std::vector<uint8_t> indices(size_t(width * height));
    // The first and last rows stay 0. A height of 2 therefore leaves no row to draw, and the
    // result is a frame of zeros.
    for (int y = 1; y < height - 1; ++y)
        for (int x = 0; x < width; ++x)
            indices[size_t(y * width + x)] = uint8_t(((x + shift) / 3 + y) % 4 == 0);
    return indices;
}

// The file of the image, which must end with the trailer and read back in both decoders.
std::vector<uint8_t> Saved(gif::TGIFImage& image)
{
    gif::MemoryStream stream;
    image.SaveToStream(stream);
    const std::vector<uint8_t> file = stream.Bytes();
    // These checks are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which a function returning a vector cannot do. That is also why back() needs its own guard
    // against an empty file.
    EXPECT_FALSE(file.empty());
    if (!file.empty()) {
        EXPECT_EQ(file.back(), 0x3B);
    }
    // The comparison is made after the save, against the model as the save left it.
    ExpectDecodersReadBack(file, image);
    return file;
}

// The looping extension with loop count 0, as the system writes it.
const std::vector<uint8_t> LoopBlock =
    Bytes({0x21, 0xFF, 0x0B}) + Text("NETSCAPE2.0") + Bytes({0x03, 0x01, 0x00, 0x00, 0x00});

// Image data for 256 pixels of index 0: the minimum code size 2, one sub-block whose length byte
// 0x0E announces 14 bytes, and the zero that ends the sub-blocks.
const std::vector<uint8_t> AllBlackData =
    Bytes({0x02, 0x0E, 0x84, 0x8F, 0xA9, 0xCB, 0xED, 0x0F, 0xA3, 0x9C, 0xB4, 0xDA, 0x8B, 0xB3, 0x3E, 0x05, 0x00});

// ---- the system's file

TEST(FileWriter, TheTypicalFileOfOneAllBlackFrame)
{
    gif::TGIFImage image;
    // The two bytes of the delay differ, so the expected 0x34, 0x12 proves that the low byte is
    // written first. A delay such as 5 could not show a swap within the high byte's zero as
    // clearly.
    MakeTypical(image, {std::vector<uint8_t>(256, 0)}, {0x1234});
    const std::vector<uint8_t> file = Saved(image);
    const std::vector<uint8_t> expected = Text("GIF89a") + Bytes({0x20, 0x00, 0x08, 0x00, 0x88, 0x00, 0x00}) +
                                          Bytes({0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}) + LoopBlock +
                                          Bytes({0x21, 0xF9, 0x04, 0x00, 0x34, 0x12, 0x00, 0x00}) +
                                          Bytes({0x2C, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x08, 0x00, 0x00}) +
                                          AllBlackData + Bytes({0x3B});
    EXPECT_EQ(Hex(file), Hex(expected));
}

TEST(FileWriter, TheTypicalFileOfSeveralFrames)
{
    gif::TGIFImage image;
    MakeTypical(image, {TextLike(32, 8, 0), TextLike(32, 8, 1), TextLike(32, 8, 2)}, {25, 5, 300});
    const std::vector<uint8_t> file = Saved(image);

    // The part of the file with fixed offsets: 6 bytes of signature, 7 of screen descriptor, 6 of
    // table, 19 of loop block, 8 of control extension and 10 of frame descriptor make 56. What
    // follows is compressed data, whose length depends on the picture.
    const std::vector<uint8_t> first56 = Text("GIF89a") + Bytes({0x20, 0x00, 0x08, 0x00, 0x88, 0x00, 0x00}) +
                                         Bytes({0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}) + LoopBlock +
                                         Bytes({0x21, 0xF9, 0x04, 0x00, 25, 0x00, 0x00, 0x00}) +
                                         Bytes({0x2C, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x08, 0x00, 0x00});
    ASSERT_EQ(first56.size(), 56u);
    EXPECT_EQ(Hex(Slice(file, 0, 56)), Hex(first56));
    EXPECT_EQ(file[56], 0x02) << "one bit per pixel raised to a minimum code size of 2";

    // After the first frame's data: control extension and descriptor of the second frame.
    size_t pos = 57;
    // Walks the data sub-blocks by their length bytes: a length of 14 moves pos by 15, onto the
    // next length byte. A zero length ends the data, and pos is left on it.
    while (file[pos] != 0)
        pos += size_t(file[pos]) + 1;
    // Steps over the terminating zero to the first byte that belongs to the second frame.
    ++pos;
    // The 18 bytes are a control extension of 8 and a descriptor of 10. They also show that the
    // looping extension is not repeated on the second frame.
    EXPECT_EQ(Hex(Slice(file, pos, 18)), Hex(Bytes({0x21, 0xF9, 0x04, 0x00, 5, 0x00, 0x00, 0x00}) +
                                            Bytes({0x2C, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x08, 0x00, 0x00})));

    // The header and frame packed fields computed for the file stay in the model.
    EXPECT_EQ(image.Header().Descriptor().PackedFields, 0x88);
    EXPECT_EQ(image.FrameAt(1).DescriptorPacked(), 0x00);
}

// ---- extension blocks

struct BlockCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // Must add exactly one extension to the frame it is given; the test stops if the count is not
    // 1.
    std::function<void(gif::TGIFSubImage&)> add;
    std::vector<uint8_t> expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it in its messages. Without it the
// parameter would be printed as raw bytes.
void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExtensionBlock : public testing::TestWithParam<BlockCase> {};

// Writes one extension, compares the bytes, then loads those bytes into a second frame and writes
// them again. Comparing the second output covers the fields and the kind in one step, without a
// getter for each type.
TEST_P(ExtensionBlock, IsWrittenAsSpecified)
{
    gif::TGIFImage image;
    // The frame is built for the image but not appended to it: the block is written directly, with
    // no header or descriptor around it.
    gif::TGIFSubImage frame(image);
    GetParam().add(frame);
    // Fatal, because the next lines use element 0.
    ASSERT_EQ(frame.Extensions().Count(), 1);
    gif::MemoryStream stream;
    frame.Extensions()[0].SaveToStream(stream);
    EXPECT_EQ(Hex(stream.Bytes()), Hex(GetParam().expected));

    // The model's reader takes the block back as the same kind with the same fields.
    gif::TGIFSubImage copy(image);
    // The stream has just been written, so it is rewound for the loader to start at the block's
    // first byte. Nothing follows the block, so the loader must also cope with data that ends
    // right after an extension.
    stream.Seek(0);
    copy.LoadExtensions(stream);
    ASSERT_EQ(copy.Extensions().Count(), 1);
    gif::MemoryStream again;
    copy.Extensions()[0].SaveToStream(again);
    EXPECT_EQ(Hex(again.Bytes()), Hex(GetParam().expected));
}

// Multi-byte fields are low byte first: the buffer hint 1000 is 0x3E8 and appears as E8 03 00 00.
// The hint has its own sub-block of 5 bytes, which is absent when no hint was set. The lambda at
// the end names the tests after the cases.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionBlock,
    testing::Values(
        BlockCase{"LoopForEver", [](gif::TGIFSubImage& f) { AddLoop(f); },
                  Bytes({0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2E, 0x30, 0x03,
                         0x01, 0x00, 0x00, 0x00})},
        BlockCase{"LoopFiveTimes", [](gif::TGIFSubImage& f) { AddLoop(f, 5); },
                  Bytes({0x21, 0xFF, 0x0B}) + Text("NETSCAPE2.0") + Bytes({0x03, 0x01, 0x05, 0x00, 0x00})},
        BlockCase{"LoopWithBufferHint", [](gif::TGIFSubImage& f) { AddLoop(f).SetBufferHint(1000); },
                  Bytes({0x21, 0xFF, 0x0B}) + Text("NETSCAPE2.0") +
                      Bytes({0x03, 0x01, 0x00, 0x00, 0x05, 0x02, 0xE8, 0x03, 0x00, 0x00, 0x00})},
        BlockCase{"LoopFiveWithBufferHint",
                  [](gif::TGIFSubImage& f) { AddLoop(f, 5).SetBufferHint(0x01020304); },
                  Bytes({0x21, 0xFF, 0x0B}) + Text("NETSCAPE2.0") +
                      Bytes({0x03, 0x01, 0x05, 0x00, 0x05, 0x02, 0x04, 0x03, 0x02, 0x01, 0x00})},
        BlockCase{"ControlDelay100", [](gif::TGIFSubImage& f) { AddControl(f, 100); },
                  Bytes({0x21, 0xF9, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00})},
        BlockCase{"ControlAllFields",
                  [](gif::TGIFSubImage& f) {
                      gif::TGIFGraphicControlExtension& c = AddControl(f, 0xABCD);
                      // The disposal method sits above the two lowest bits of the packed byte: 2
                      // << 2 is 0x08, and the transparent flag adds 0x01, which gives the 0x09 in
                      // the expected bytes.
                      c.SetDisposal(2);
                      c.SetTransparentFlag(true);
                      c.SetTransparentColorIndex(7);
                  },
                  Bytes({0x21, 0xF9, 0x04, 0x09, 0xCD, 0xAB, 0x07, 0x00})},
        BlockCase{"UnknownApplication",
                  [](gif::TGIFSubImage& f) {
                      auto e = std::make_unique<gif::TGIFUnknownAppExtension>(f);
                      // Eleven characters, the length that the byte 0x0B in front of it announces.
                      e->SetIdentification("XYZWVUTS1.0");
                      // The sub-blocks keep their boundaries: they come out as 02 AA BB and 01 CC,
                      // not joined into one block of three bytes.
                      e->Blocks() = {Bytes({0xAA, 0xBB}), Bytes({0xCC})};
                      f.AddExtension(std::move(e));
                  },
                  Bytes({0x21, 0xFF, 0x0B}) + Text("XYZWVUTS1.0") + Bytes({0x02, 0xAA, 0xBB, 0x01, 0xCC, 0x00})},
        BlockCase{"LongComment",
                  [](gif::TGIFSubImage& f) {
                      auto e = std::make_unique<gif::TGIFCommentExtension>(f);
                      // A sub-block's length is a single byte, so it holds 255 bytes at most. The
                      // 300 characters must be split into 255 and 45, each part with its own
                      // length byte.
                      e->SetText(std::string(300, 'x'));
                      f.AddExtension(std::move(e));
                  },
                  Bytes({0x21, 0xFE, 0xFF}) + Text(std::string(255, 'x')) + Bytes({45}) + Text(std::string(45, 'x')) +
                      Bytes({0x00})},
        BlockCase{"EmptyComment",
                  [](gif::TGIFSubImage& f) { f.AddExtension(std::make_unique<gif::TGIFCommentExtension>(f)); },
                  Bytes({0x21, 0xFE, 0x00})},
        BlockCase{"PlainText",
                  [](gif::TGIFSubImage& f) {
                      auto e = std::make_unique<gif::TGIFTextExtension>(f);
                      // The header block is a sub-block of fixed size, written with its length
                      // 0x0C before the text's own sub-blocks.
                      e->SetHeaderBlock(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
                      e->SetText("hi");
                      f.AddExtension(std::move(e));
                  },
                  Bytes({0x21, 0x01, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x02}) + Text("hi") +
                      Bytes({0x00})}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// Has no expectation of its own: the check is the read-back in Saved, which compares what the
// decoders report with the image.
TEST(FileWriter, LoopCountAndDelaysReachBothDecoders)
{
    gif::TGIFImage image;
    MakeTypical(image, {TextLike(32, 8, 0), TextLike(32, 8, 3)}, {100, 7});
    // Relies on MakeTypical adding the loop first. The cast is to a reference, so another type at
    // this place would throw std::bad_cast instead of going unnoticed.
    dynamic_cast<gif::TGIFAppExtNSLoop&>(image.FrameAt(0).Extensions()[0]).SetLoopCount(5);
    Saved(image);
}

// ---- the logical screen and the global colour table

struct GlobalCase {
    int count;
    bool sorted;
    // The expected screen packed byte: 0x80 for the table, bits - 1 as colour resolution in bits 4
    // to 6, 0x08 if sorted, and bits - 1 again as size field. Five sorted colours need 3 bits, so
    // 0x80 + 0x20 + 0x08 + 0x02 = 0xAA.
    uint8_t packed;
};

void PrintTo(const GlobalCase& c, std::ostream* os)
{
    *os << c.count << (c.sorted ? " sorted" : " unsorted");
}

class GlobalTable : public testing::TestWithParam<GlobalCase> {};

TEST_P(GlobalTable, IsPaddedToAPowerOfTwoAndFlagged)
{
    const GlobalCase c = GetParam();
    std::vector<Color> colors;
    // The second channel equals the entry's number, so no two entries are alike and a misplaced
    // one shows. The third wraps at 256.
    for (int i = 0; i < c.count; ++i)
        colors.push_back({uint8_t(255 - i), uint8_t(i), uint8_t(i * 7)});
    gif::TGIFImage image;
    std::vector<uint8_t> indices(size_t(16 * 16));
    // The 256 pixels cycle through the indices, so even the largest case, 256 colours, has each
    // entry used at least once and no index beyond the map.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i % size_t(c.count));
    Append(image, 16, 16, indices);
    SetGlobalMap(image, colors, c.sorted);
    const std::vector<uint8_t> file = Saved(image);

    EXPECT_EQ(file[10], c.packed);
    // The table's size in the file is a power of two: five colours take 3 bits and 8 entries, and
    // a single colour still takes 2 entries.
    const int padded = 1 << gif::BitsForColorCount(c.count);
    std::vector<uint8_t> table;
    for (int i = 0; i < padded; ++i) {
        const Color color = i < c.count ? colors[size_t(i)] : Color{0, 0, 0};
        table.insert(table.end(), {color.r, color.g, color.b});
    }
    // The table starts at offset 13, after 6 bytes of signature and 7 of screen descriptor.
    EXPECT_EQ(Hex(Slice(file, 13, table.size())), Hex(table));
    // The frame has no extensions, so a descriptor at exactly this place shows that the table is
    // no longer than its size field says.
    EXPECT_EQ(file[13 + table.size()], 0x2C) << "the frame's descriptor follows the table";
}

// The counts lie on and just above powers of two, where the size field changes: 2 and 3, 4 and 5,
// then 129 and 256, which both need 8 bits.
INSTANTIATE_TEST_SUITE_P(Table, GlobalTable,
                         testing::Values(GlobalCase{1, false, 0x80}, GlobalCase{2, true, 0x88},
                                         GlobalCase{2, false, 0x80}, GlobalCase{3, true, 0x99},
                                         GlobalCase{4, true, 0x99}, GlobalCase{5, false, 0xA2},
                                         GlobalCase{5, true, 0xAA}, GlobalCase{129, true, 0xFF},
                                         GlobalCase{256, false, 0xF7}));

TEST(FileWriter, WithoutAGlobalMapTheSizeFieldFollowsThePixelDepth)
{
    // Local maps of 3 and 5 entries: pixel depth 3 (size field 2), colour resolution 2.
    gif::TGIFImage image;
    // The first frame's highest index is 2 and the second's is 4, so each frame stays inside its
    // own map.
    gif::TGIFSubImage& a = Append(image, 4, 2, {0, 1, 2, 0, 1, 2, 2, 1});
    // The temporary vector lives only until the end of this statement, so the pointer is good for
    // this call and no longer.
    a.ColorMap().ImportTriples(std::vector<Color>{Black, White, {200, 0, 0}}.data(), 3);
    gif::TGIFSubImage& b = Append(image, 4, 2, {4, 3, 2, 1, 0, 1, 2, 3});
    const std::vector<Color> five = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
    b.ColorMap().ImportTriples(five.data(), 5);
    b.ColorMap().SetSorted(true);
    const std::vector<uint8_t> file = Saved(image);

    // The packed byte 0x22 has no table flag, the resolution 2 in its upper half and the size
    // field 2, both from the 3 bits that five colours need. The test sets no screen size; 4 x 2 is
    // the size of the frames.
    EXPECT_EQ(Hex(Slice(file, 0, 13)), Hex(Text("GIF89a") + Bytes({4, 0, 2, 0, 0x22, 0, 0})))
        << "a sorted local map needs GIF89a";
    // First frame: descriptor with a local table of 4 entries, unsorted.
    EXPECT_EQ(Hex(Slice(file, 13, 10 + 12)),
              Hex(Bytes({0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0x81}) +
                  Bytes({0, 0, 0, 255, 255, 255, 200, 0, 0, 0, 0, 0})));
    // The local table flag 0x80 plus the size field 1 for 4 entries. The other frame has size
    // field 2 for 8 entries and also the sort flag 0x20.
    EXPECT_EQ(a.DescriptorPacked(), 0x81);
    EXPECT_EQ(b.DescriptorPacked(), 0xA2);
}

TEST(FileWriter, AnImageWithoutColorsGetsResolutionAndSizeSeven)
{
    gif::TGIFImage image;
    Append(image, 2, 2, {0, 0, 0, 0});
    gif::MemoryStream stream;
    image.SaveToStream(stream);
    const std::vector<uint8_t>& file = stream.Bytes();
    // 0x77 is resolution 7 and size field 7 without the table flag 0x80, so no table follows and
    // the frame's descriptor comes straight after the 13 bytes.
    EXPECT_EQ(Hex(file), Hex(Text("GIF87a") + Bytes({2, 0, 2, 0, 0x77, 0, 0}) +
                             Bytes({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x00}) + Bytes({0x02, 0x02, 0x84, 0x51, 0x00}) +
                             Bytes({0x3B})));
    // Without colours only the indices can be compared.
    const GiflibFile gif = DecodeWithGiflib(file);
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].indices, Bytes({0, 0, 0, 0}));
    const PillowFile pil = DecodeWithPillow(file);
    ASSERT_EQ(pil.frameCount, 1);
    EXPECT_EQ(pil.frames[0].indices, Bytes({0, 0, 0, 0}));
}

TEST(FileWriter, BackgroundIndexAndAspectRatioAreWrittenAsStored)
{
    gif::TGIFImage image;
    Append(image, 2, 2, {0, 1, 1, 0});
    SetGlobalMap(image, {Black, White}, false);
    image.Header().Descriptor().BackgroundColorIndex = 1;
    image.Header().Descriptor().AspectRatio = 49;
    const std::vector<uint8_t> file = Saved(image);
    // The three bytes from offset 10 are the packed field, the background index and the aspect
    // ratio; 49 is 0x31.
    EXPECT_EQ(Hex(Slice(file, 10, 3)), "80 01 31");
}

// ---- version

TEST(FileWriter, VersionIs87aWithoutExtensionsAnd89aWithOne)
{
    gif::TGIFImage image;
    Append(image, 8, 2, TextLike(8, 2, 0));
    Append(image, 8, 2, TextLike(8, 2, 1));
    // The header's own need for GIF89a (a sorted global map) is not asked.
    SetGlobalMap(image, {Black, White}, true);
    // A sorted global map alone leaves the version at 87a, unlike the sorted local map in the test
    // further up.
    EXPECT_EQ(Hex(Slice(Saved(image), 0, 6)), Hex(Text("GIF87a")));

    // The same image is saved a second time, so the version has to be worked out anew for each
    // save. One extension on a later frame is enough to raise it for the whole file.
    AddControl(image.FrameAt(1), 10);
    EXPECT_EQ(Hex(Slice(Saved(image), 0, 6)), Hex(Text("GIF89a")));
}

TEST(FileWriter, AnImageWithoutFramesIsNotWritten)
{
    gif::TGIFImage image;
    image.SetScreenWidth(8);
    std::vector<int> progress;
    image.OnProgress = [&](int percent, const QString&) { progress.push_back(percent); };
    gif::MemoryStream stream;
    EXPECT_EQ(ErrorOf([&] { image.SaveToStream(stream); }), "Unsupported GIF version");
    EXPECT_EQ(stream.Size(), 0u);
    // One report at the start and a closing one, which is 0 because the save failed. The error
    // comes before the first byte is written, so the stream stays empty.
    EXPECT_THAT(progress, ElementsAre(0, 0));
}

// ---- frames

TEST(FileWriter, AnEmptyFrameContributesOnlyItsExtensions)
{
    gif::TGIFImage image;
    MakeTypical(image, {TextLike(32, 8, 0)}, {20});
    // The frame gets no size and no pixels. Its extension is added before the move below, after
    // which the pointer is null.
    auto empty = std::make_unique<gif::TGIFSubImage>(image);
    AddControl(*empty, 7);
    image.AppendFrame(std::move(empty));
    Append(image, 32, 8, TextLike(32, 8, 1));
    const std::vector<uint8_t> file = Saved(image);

    const std::vector<uint8_t> control7 = Bytes({0x21, 0xF9, 0x04, 0x00, 7, 0x00, 0x00, 0x00});
    size_t pos = 57;  // the first frame's data
    while (file[pos] != 0)
        pos += size_t(file[pos]) + 1;
    ++pos;
    // The ninth byte is already the descriptor of the third frame, which has no extensions. The
    // empty frame thus leaves its control extension in the file, but no descriptor and no data.
    EXPECT_EQ(Hex(Slice(file, pos, 9)), Hex(control7 + Bytes({0x2C})));
}

TEST(FileWriter, FrameDescriptorPackedFields)
{
    gif::TGIFImage image;
    SetGlobalMap(image, {Black, White, {9, 9, 9}}, false);
    // Stored table bits of a frame without local entries are cleared; the interlace flag stays.
    gif::TGIFSubImage& plain = Append(image, 3, 9, std::vector<uint8_t>(27, 2));
    // Sets the bits for a local table, for sorting and for the largest table size, though the
    // frame has no local colours. All of them must be gone after the save.
    plain.SetDescriptorPacked(0x80 | 0x20 | 0x07);
    gif::TGIFSubImage& interlaced = Append(image, 3, 9, {});
    // Each row differs from its neighbours, so rows stored in the wrong interlace order would be
    // seen in the read-back. Nine rows are enough for each of the four interlace passes to hold at
    // least one.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 3; ++x)
            interlaced.Data()[y * 3 + x] = uint8_t((x + y) % 3);
    interlaced.SetDescriptorPacked(0x40);
    gif::TGIFSubImage& local = Append(image, 2, 2, {0, 1, 1, 0});
    local.ColorMap().ImportTriples(std::vector<Color>{White, Black}.data(), 2);
    gif::TGIFSubImage& sorted = Append(image, 2, 2, {1, 1, 0, 0});
    sorted.ColorMap().ImportTriples(std::vector<Color>{White, Black}.data(), 2);
    sorted.ColorMap().SetSorted(true);
    Saved(image);

    // These are read after the save because it is the save that computes the packed fields and
    // stores them in the frames.
    EXPECT_EQ(plain.DescriptorPacked(), 0x00);
    EXPECT_EQ(interlaced.DescriptorPacked(), 0x40);
    EXPECT_EQ(local.DescriptorPacked(), 0x80);
    EXPECT_EQ(sorted.DescriptorPacked(), 0xA0);
}

TEST(FileWriter, AFrameOnItsOwnWritesExtensionsDescriptorTableAndData)
{
    gif::TGIFImage image;
    image.SetScreenWidth(10);
    image.SetScreenHeight(10);
    gif::TGIFSubImage& frame = Append(image, 2, 2, {0, 0, 0, 0});
    frame.SetLeft(3);
    frame.SetTop(3);
    // A single colour is padded with black to two entries, hence the table bytes 1, 2, 3, 0, 0, 0
    // and a packed field of 0x80 with size field 0.
    frame.ColorMap().ImportTriples(std::vector<Color>{{1, 2, 3}}.data(), 1);
    AddControl(frame, 100);
    gif::MemoryStream stream;
    frame.SaveToStream(stream);
    EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({0x21, 0xF9, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00}) +
                                       Bytes({0x2C, 3, 0, 3, 0, 2, 0, 2, 0, 0x80}) + Bytes({1, 2, 3, 0, 0, 0}) +
                                       Bytes({0x02, 0x02, 0x84, 0x51, 0x00})));
}

// The file the writer should make of the image: the file's own header and global table (a
// two-colour map), then each frame as it writes itself alone, then the trailer.
std::vector<uint8_t> FrameByFrame(gif::TGIFImage& image, const std::vector<uint8_t>& file)
{
    // The 6 bytes are two entries of three channels. With a larger global table the slice would
    // end inside it and the result would be wrong.
    std::vector<uint8_t> expected = Slice(file, 0, 13 + 6);
    for (int i = 0; i < image.FrameCount(); ++i) {
        gif::MemoryStream frame;
        // Each frame is saved alone, so no grouping or second thread takes part. That makes the
        // result a reference for the order and content of what the whole-image save produces.
        image.FrameAt(i).SaveToStream(frame);
        expected = expected + frame.Bytes();
    }
    expected.push_back(0x3B);
    return expected;
}

TEST(FileWriter, EightBitsPerPixel)
{
    gif::TGIFImage image;
    std::vector<Color> colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    std::vector<uint8_t> indices(size_t(64 * 48));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t((i * 7 + i / 64) % 256);
    Append(image, 64, 48, indices);
    AddControl(image.FrameAt(0), 3);
    SetGlobalMap(image, colors, true);
    const std::vector<uint8_t> file = Saved(image);
    EXPECT_EQ(file[10], 0xFF);
    // The offset adds 13 bytes of header, 256 * 3 = 768 of table, 8 of control extension and 10 of
    // frame descriptor. The next byte opens the image data.
    EXPECT_EQ(file[13 + 768 + 8 + 10], 8) << "minimum code size";
}

TEST(FileWriter, IsTheHeaderThenEachFrameAsItWritesItselfThenTheTrailer)
{
    // Pairs of one-bit frames, a frame of its own 16 colours, sizes that differ, an interlaced
    // frame and an empty one: however the writer groups them, the bytes are each frame's own.
    gif::TGIFImage image;
    image.SetScreenWidth(40);
    image.SetScreenHeight(12);
    Append(image, 40, 12, TextLike(40, 12, 0));
    AddLoop(image.FrameAt(0));
    Append(image, 40, 12, TextLike(40, 12, 1));
    Append(image, 20, 6, TextLike(20, 6, 2));
    gif::TGIFSubImage& colorful = Append(image, 16, 4, {});
    std::vector<Color> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), 7});
    colorful.ColorMap().ImportTriples(sixteen.data(), 16);
    // 7 and 16 have no common factor, so each run of 16 pixels uses all sixteen colours once.
    for (int i = 0; i < 64; ++i)
        colorful.Data()[i] = uint8_t(i * 7 % 16);
    Append(image, 40, 12, TextLike(40, 12, 3)).SetDescriptorPacked(0x40);
    auto empty = std::make_unique<gif::TGIFSubImage>(image);
    AddControl(*empty, 1);
    image.AppendFrame(std::move(empty));
    Append(image, 40, 12, TextLike(40, 12, 4));
    Append(image, 40, 12, TextLike(40, 12, 5));
    SetGlobalMap(image, {Black, White}, true);
    const std::vector<uint8_t> file = Saved(image);

    EXPECT_EQ(Hex(file), Hex(FrameByFrame(image, file)));
}

// Frames from 64 x 16 on are encoded in groups, every other group on a second thread: long
// stretches of them, broken by an interlaced frame and an empty one, which are encoded alone.
void MakeLarge(gif::TGIFImage& image, int frames)
{
    image.SetScreenWidth(160);
    image.SetScreenHeight(40);
    for (int i = 0; i < frames; ++i) {
        // The loop adds one frame per pass, so i is also the frame's index. The callers need more
        // than 18 frames to have ordinary ones after this empty one as well.
        if (i == 17) {
            auto empty = std::make_unique<gif::TGIFSubImage>(image);
            AddControl(*empty, 3);
            image.AppendFrame(std::move(empty));
            continue;
        }
        // The shift makes neighbouring frames differ, so two groups written in the wrong order
        // would change the bytes. The pictures themselves repeat after 12 frames.
        gif::TGIFSubImage& frame = Append(image, 160, 40, TextLike(160, 40, i));
        if (i == 10)
            frame.SetDescriptorPacked(0x40);
        AddControl(frame, 5);
    }
    SetGlobalMap(image, {Black, White}, true);
}

TEST(FileWriter, LargeFramesEncodedOnTwoThreadsAreStillEachFramesOwnBytesInOrder)
{
    gif::TGIFImage image;
    MakeLarge(image, 40);
    const std::vector<uint8_t> file = Saved(image);
    EXPECT_EQ(Hex(file), Hex(FrameByFrame(image, file)));
}

TEST(FileWriter, AStreamThatRefusesBytesEndsASaveOfLargeFramesWhileTheSecondThreadIsAhead)
{
    gif::TGIFImage image;
    MakeLarge(image, 40);
    const std::vector<uint8_t> full = Saved(image);
    // The stream gives out at the first byte, early on, halfway, and with only the last two bytes
    // missing, so the save is broken off at different stages of the encoding.
    for (const size_t room : {size_t(0), full.size() / 9, full.size() / 2, full.size() - 2}) {
        RefusingStream stream(room);
        // The error must reach the caller as WriteError wherever encoding stands. The same image
        // is saved again in the next round, so a failed save must leave it usable.
        EXPECT_THROW(image.SaveToStream(stream), gif::WriteError) << "room for " << room << " of " << full.size();
        // What was taken must be the beginning of the complete file. The three-iterator form of
        // std::equal needs full to be at least as long as taken.
        EXPECT_TRUE(std::equal(stream.taken.begin(), stream.taken.end(), full.begin())) << "room " << room;
    }
}

// ---- the sign's colour

struct SignColorCase {
    const char* name;
    Color color;
};

void PrintTo(const SignColorCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignColor : public testing::TestWithParam<SignColorCase> {};

// Every pixel of every frame as the file's colour table shows it.
std::vector<std::vector<Color>> Shown(gif::TGIFImage& image, const std::vector<Color>& table)
{
    // The table is indexed without a check, so it must have an entry for each index the frames
    // use.
    std::vector<std::vector<Color>> frames;
    for (int i = 0; i < image.FrameCount(); ++i) {
        std::vector<Color> pixels;
        for (const uint8_t index : IndicesOf(image.FrameAt(i)))
            pixels.push_back(table[index]);
        frames.push_back(std::move(pixels));
    }
    return frames;
}

TEST_P(SignColor, IsTheLitEntryOfTheTableAndEveryDecoderShowsIt)
{
    const Color color = GetParam().color;
    gif::TGIFImage image;
    MakeTypical(image, {TextLike(32, 8, 0), TextLike(32, 8, 5)}, {5, 5});
    gif::MemoryStream white, colored;
    // Saving without a colour is the reference. The White case must reproduce it byte for byte,
    // since it puts 255 where 255 already is.
    image.SaveToStream(white);
    image.SaveToStream(colored, color);

    // One bit per pixel, the same size: only the lit entry of the table differs.
    std::vector<uint8_t> expected = white.Bytes();
    // The second entry of the table: it starts at offset 13, and the first entry, black, takes
    // three bytes.
    expected[16] = color.r;
    expected[17] = color.g;
    expected[18] = color.b;
    const std::vector<uint8_t>& file = colored.Bytes();
    EXPECT_EQ(Hex(file), Hex(expected));

    const std::vector<std::vector<Color>> shown = Shown(image, {Black, color});
    const GiflibFile gif = DecodeWithGiflib(file);
    EXPECT_THAT(gif.globalMap, ElementsAre(Black, color));
    // The frame counts are asserted one decoder after another because the loop below indexes each
    // result by frame.
    ASSERT_EQ(gif.frames.size(), 2u);
    const PillowFile pil = DecodeWithPillow(file);
    ASSERT_EQ(pil.frames.size(), 2u);
    const std::vector<NetpbmFrame> netpbm = DecodeWithGiftopnm(file);
    ASSERT_EQ(netpbm.size(), 2u);
    const std::vector<NetpbmFrame> magick = DecodeWithImageMagick(file);
    ASSERT_EQ(magick.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        std::vector<Color> giflibPixels;
        for (const uint8_t index : gif.frames[i].indices)
            giflibPixels.push_back(gif.globalMap[index]);
        EXPECT_EQ(giflibPixels, shown[i]) << "giflib";
        EXPECT_EQ(pil.frames[i].rgb, shown[i]) << "Pillow";
        EXPECT_EQ(netpbm[i].rgb, shown[i]) << "giftopnm";
        EXPECT_EQ(magick[i].rgb, shown[i]) << "ImageMagick";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SignColor,
                         testing::Values(SignColorCase{"White", White}, SignColorCase{"Amber", {0xFF, 0xBF, 0x00}},
                                         SignColorCase{"Red", {0xFF, 0x00, 0x00}},
                                         SignColorCase{"Custom", {0x12, 0xC8, 0x5A}}),
                         [](const testing::TestParamInfo<SignColorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FileWriter, TheSignColorScalesEveryEntryOfEveryTable)
{
    gif::TGIFImage image;
    gif::TGIFSubImage& frame = Append(image, 2, 2, {0, 1, 2, 1});
    AddControl(frame, 4);
    SetGlobalMap(image, {Black, White, {128, 64, 200}}, true);
    Append(image, 2, 2, {1, 0, 0, 1}).ColorMap().ImportTriples(std::vector<Color>{{10, 255, 90}, White}.data(), 2);
    gif::MemoryStream stream;
    // With 0xBF = 191, the second channel of the third entry becomes 64 * 191 / 255 = 47.9,
    // rounded to 48, while the third channel turns to 0 throughout.
    image.SaveToStream(stream, {0xFF, 0xBF, 0x00});
    const std::vector<uint8_t>& file = stream.Bytes();
    // Each channel times the colour's over 255, rounded; the padding stays black.
    EXPECT_EQ(Hex(Slice(file, 13, 12)), Hex(Bytes({0, 0, 0, 0xFF, 0xBF, 0, 128, 48, 0, 0, 0, 0})));
    const GiflibFile gif = DecodeWithGiflib(file);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_THAT(gif.frames[1].localMap, ElementsAre(Color{10, 191, 0}, Color{0xFF, 0xBF, 0}));
}

// ---- failures

TEST(FileWriter, AColorOutsideTheTableEndsTheSaveWithoutTrailer)
{
    gif::TGIFImage image;
    MakeTypical(image, {TextLike(32, 8, 0), TextLike(32, 8, 1)}, {5, 5});
    // Index 100 is row 3, column 4 of the second frame. The first frame is left valid, so that the
    // failure comes after part of the file has been written.
    image.FrameAt(1).Data()[100] = 2;  // one bit per pixel: only 0 and 1 exist
    std::vector<int> progress;
    image.OnProgress = [&](int percent, const QString& text) {
        progress.push_back(percent);
        EXPECT_EQ(text, "Saving...");
    };
    gif::MemoryStream stream;
    EXPECT_EQ(ErrorOf([&] { image.SaveToStream(stream); }), "Color not in color table");
    // More than the 56 bytes up to the first descriptor: the first frame's data had already
    // reached the stream when the second frame failed.
    EXPECT_GT(stream.Size(), 56u);
    EXPECT_NE(stream.Bytes().back(), 0x3B);
    // 50 is reported after one of two frames, and the closing report goes back to 0 instead of
    // 100.
    EXPECT_THAT(progress, ElementsAre(0, 50, 0));
}

// Frames counted as they were loaded, and their copies, skip the encoder's range check: a write
// to the pixels must bring it back, for small frames encoded one by one and large ones in groups.
TEST(FileWriter, AFrameWrittenAfterItWasCountedIsCheckedAgain)
{
    const Color pair[] = {Black, White};
    for (const auto& [width, height] : {std::pair{32, 8}, std::pair{160, 40}}) {
        // Two pixels wider than a frame, so that the three frames cut below at x = 0, 1 and 2 all
        // lie inside it.
        std::vector<uint8_t> strip(size_t(width + 2) * size_t(height));
        for (size_t k = 0; k < strip.size(); ++k)
            strip[k] = uint8_t(k % 7 == 0);
        const auto bitmap = surface::Bitmap::Indexed8(width + 2, height, std::span(pair), strip.data(), width + 2);
        gif::TGIFImage image;
        for (int x = 0; x < 3; ++x)
            image.AppendFrame(bitmap, {x, 0, x + width, height});
        gif::TGIFImage copy;
        copy.CopyFrom(&image);
        // Two counts, one per colour: the copy has taken over the counts made when the frames were
        // loaded. Without them the test would not reach the case it is about.
        ASSERT_EQ(copy.FrameAt(1).LoadedIndexCounts().size(), 2u);

        // Row 1, column 3 of the frame. The counts now no longer describe the pixels, and 2 lies
        // outside the two colours.
        copy.FrameAt(1).Data()[width + 3] = 2;
        gif::MemoryStream stream;
        EXPECT_EQ(ErrorOf([&] { copy.SaveToStream(stream); }), "Color not in color table") << width;
        // The original still saves, so the write to the copy did not change its pixels. The stream
        // already holds the failed save's bytes, which does not matter as only the error text is
        // compared.
        EXPECT_EQ(ErrorOf([&] { image.SaveToStream(stream); }), "(no error)") << width;
    }
}

TEST(FileWriter, ProgressIsReportedAtTheStartAfterEachFrameAndAtTheEnd)
{
    gif::TGIFImage image;
    MakeTypical(image, {TextLike(32, 8, 0), TextLike(32, 8, 1), TextLike(32, 8, 2)}, {1, 1, 1});
    std::vector<int> progress;
    image.OnProgress = [&](int percent, const QString& text) {
        progress.push_back(percent);
        EXPECT_EQ(text, "Saving...");
    };
    Saved(image);
    // The percentages are rounded, not cut off: two of three frames give 66.7 and so 67. The
    // second 100 is the closing report.
    EXPECT_THAT(progress, ElementsAre(0, 33, 67, 100, 100));
}

TEST(FileWriter, AStreamThatRefusesBytesFailsTheSaveWhereverItStops)
{
    gif::TGIFImage image;
    MakeTypical(image, {TextLike(32, 8, 0), TextLike(32, 8, 5)}, {10, 20});
    // Gives the first frame a local table, so that the failing byte also falls inside one, besides
    // the header, global table, extensions, descriptors, data and trailer.
    image.FrameAt(0).ColorMap().ImportTriples(std::vector<Color>{White, Black}.data(), 2);
    const std::vector<uint8_t> full = Saved(image);
    // Stops one short of the full size, so at least the trailer never fits and each round must
    // fail.
    for (size_t room = 0; room < full.size(); ++room) {
        RefusingStream stream(room);
        // Starts at -1 so that a save that reports nothing cannot pass for one that ended with 0.
        // The callback holds a reference to this variable and is therefore set anew in each round.
        int lastProgress = -1;
        image.OnProgress = [&](int percent, const QString&) { lastProgress = percent; };
        EXPECT_THROW(image.SaveToStream(stream), gif::WriteError) << "room for " << room << " of " << full.size();
        EXPECT_EQ(lastProgress, 0);
        EXPECT_TRUE(std::equal(stream.taken.begin(), stream.taken.end(), full.begin())) << "room " << room;
    }
}

}  // namespace
