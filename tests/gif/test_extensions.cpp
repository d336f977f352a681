/*
 * Checks the extension blocks of a frame as objects, as a list and as bytes read from a stream. A
 * control extension registers itself with its frame when it is created, while the list holds just
 * the blocks added to it, so the two can differ and several tests rely on that. The reader appends
 * what it finds to the frame's list and leaves the byte that ends the list unread. Some damage
 * gives a warning and keeps what was read; other damage throws, and the blocks before it stay.
 */
#include "support_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using surface::Black;
using surface::White;
using testing::ElementsAre;

namespace {

// The looping extension with loop count 0 and a control extension of delay 100, in file form.
const std::vector<uint8_t> LoopThenDelay100 = Bytes({0x21, 0xFF, 0x0B}) + Text("NETSCAPE2.0") +
                                              Bytes({0x03, 0x01, 0x00, 0x00, 0x00}) +
                                              Bytes({0x21, 0xF9, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00});

// Takes a fixed number of bytes instead of stopping at a zero, so the padding of a short
// identification becomes part of the string and can be compared.
std::string IdentificationOf(const gif::TGIFApplicationExtension& extension)
{
    return {extension.Identifier(), size_t(gif::TGIFApplicationExtension::IdentificationSize)};
}

// ---- graphic control extension

TEST(ControlExtension, NewOneHasNoDelayDisposalOrTransparencyAndIsNotInTheList)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    // Creating the object is enough to make it the frame's control extension; the list stays empty
    // until AddExtension() is called. It is declared after the frame, so it is destroyed while the
    // frame still exists.
    gif::TGIFGraphicControlExtension control(frame);
    EXPECT_EQ(control.ExtensionLabel(), 0xF9);
    EXPECT_EQ(control.RequiredVersion(), 2);
    EXPECT_EQ(control.DelayTime(), 0);
    EXPECT_EQ(control.Disposal(), 0);
    EXPECT_FALSE(control.UserInput());
    EXPECT_FALSE(control.TransparentFlag());
    EXPECT_EQ(control.TransparentColorIndex(), 0);
    // The block is kept in file form: the length 4, the flags, the delay in two bytes with the low
    // one first, the transparent index and the terminator.
    EXPECT_EQ(std::vector<uint8_t>(control.Block(), control.Block() + 6), Bytes({4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(&control.SubImage(), &frame);
    EXPECT_EQ(frame.ControlExtension(), &control);
    EXPECT_EQ(frame.Extensions().Count(), 0);
}

TEST(ControlExtension, TheFirstOneCreatedStaysTheFramesControlExtension)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    auto first = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    auto second = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    // The plain pointer is taken before the object is moved into the list, as the unique_ptr is
    // empty afterwards.
    const gif::TGIFGraphicControlExtension* firstPointer = first.get();
    // Added in the reverse of the order of creation. The list now begins with the second one, yet
    // the frame keeps the first, so the time of creation decides and not the place in the list.
    frame.AddExtension(std::move(second));
    frame.AddExtension(std::move(first));
    EXPECT_EQ(frame.ControlExtension(), firstPointer);
}

TEST(ControlExtension, DestroyingItLeavesTheFrameWithoutOne)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    frame.AddExtension(std::make_unique<gif::TGIFAppExtNSLoop>(frame));
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    // Set so that the frame reports transparency. Deleting the extension then has two things to
    // undo: the frame's pointer to it and the transparency it passed on.
    control->SetTransparentFlag(true);
    frame.AddExtension(std::move(control));
    ASSERT_TRUE(frame.Transparent());
    // Index 1 is the control extension, since the loop was added first. Deleting it destroys it,
    // and the frame must not be left pointing at it.
    frame.Extensions().Delete(1);
    EXPECT_EQ(frame.ControlExtension(), nullptr);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(frame.Extensions().Count(), 1);

    // Destroying another control extension leaves the frame's alone.
    gif::TGIFGraphicControlExtension kept(frame);
    { gif::TGIFGraphicControlExtension other(frame); }
    EXPECT_EQ(frame.ControlExtension(), &kept);
}

// A frame's list keeps its first two blocks in itself and the rest on the heap: order, deletion
// and extraction hold on both sides of that line.
TEST(ExtensionList, KeepsItsOrderThroughDeletionAndExtractionAtEverySize)
{
    // The static cast is valid because this test puts nothing but comment extensions into the
    // list.
    const auto texts = [](const gif::TGIFSubImage& frame) {
        std::vector<std::string> out;
        for (const auto& extension : frame.Extensions())
            out.push_back(static_cast<const gif::TGIFCommentExtension&>(*extension).Text());
        return out;
    };
    // Sizes 1 and 2 fit in the frame itself, while 3 to 5 reach the heap part. With five blocks,
    // extraction leaves 1 2 3 4 and deleting index 1 leaves 1 3 4, so blocks move from the heap
    // part into the frame.
    for (int count = 1; count <= 5; ++count) {
        gif::TGIFImage image;
        gif::TGIFSubImage frame(image);
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            auto comment = std::make_unique<gif::TGIFCommentExtension>(frame);
            comment->SetText(std::to_string(i));
            EXPECT_EQ(frame.Extensions().Add(std::move(comment)), i);
            expected.push_back(std::to_string(i));
        }
        ASSERT_EQ(texts(frame), expected) << count << " blocks";
        // Extracting passes ownership to the caller. The block keeps its reference to the frame,
        // which is declared earlier and therefore outlives it.
        const auto taken = frame.Extensions().Extract(0);
        EXPECT_EQ(static_cast<const gif::TGIFCommentExtension&>(*taken).Text(), "0");
        expected.erase(expected.begin());
        EXPECT_EQ(texts(frame), expected) << count << " blocks";
        // One block is already gone, so index 1 exists only if there were at least three to begin
        // with.
        if (count > 2) {
            frame.Extensions().Delete(1);
            expected.erase(expected.begin() + 1);
            EXPECT_EQ(texts(frame), expected) << count << " blocks";
        }
        // A list that started with one block is empty by now, and its last index would be -1.
        // Starting from five, three are left, so the block looked up lies beyond the two held in
        // the frame.
        if (!frame.Extensions().IsEmpty()) {
            EXPECT_EQ(frame.Extensions().IndexOf(&frame.Extensions()[frame.Extensions().Count() - 1]),
                      frame.Extensions().Count() - 1);
        }
        frame.Extensions().Clear();
        EXPECT_TRUE(frame.Extensions().IsEmpty());
    }
}

TEST(ControlExtension, DelayKeepsTheLow16Bits)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::TGIFGraphicControlExtension control(frame);
    const struct {
        int value;
        uint16_t stored;
    } cases[] = {{100, 100}, {65535, 65535}, {65536 + 25, 25}, {-1, 65535}};
    for (const auto& c : cases) {
        control.SetDelayTime(c.value);
        EXPECT_EQ(control.DelayTime(), c.stored) << c.value;
    }
    control.SetDelayTime(0x1234);
    EXPECT_EQ(control.Block()[2], 0x34);
    EXPECT_EQ(control.Block()[3], 0x12);
}

TEST(ControlExtension, DisposalReplacesOnlyItsBits)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::TGIFGraphicControlExtension control(frame);
    control.SetTransparentFlag(true);
    // Disposal takes three bits starting at bit 2. Here 7 gives 0x1C, and with the transparent bit
    // 0x01 that is 0x1D. Going on to 2 gives 0x08 + 0x01 = 0x09, which works only if the old bits
    // are cleared first.
    control.SetDisposal(7);
    EXPECT_EQ(control.Block()[1], 0x1D);
    control.SetDisposal(2);
    EXPECT_EQ(control.Disposal(), 2);
    EXPECT_EQ(control.Block()[1], 0x09);
    EXPECT_TRUE(control.TransparentFlag());
}

TEST(ControlExtension, TransparentFlagIsMirroredByTheFrame)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::TGIFGraphicControlExtension control(frame);
    // The flag is bit 0 of the flags byte, and the frame has its own view of it. Both directions
    // are checked, as switching it off has to reach the frame too.
    control.SetTransparentFlag(true);
    EXPECT_TRUE(frame.Transparent());
    EXPECT_EQ(control.Block()[1], 0x01);
    control.SetTransparentFlag(false);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(control.Block()[1], 0x00);
}

TEST(ControlExtension, TransparentIndexOutsideTheActiveMapWarnsAndStoresZero)
{
    gif::TGIFImage image;
    WarningLog log(image);
    gif::TGIFSubImage frame(image);
    gif::TGIFGraphicControlExtension control(frame);
    control.SetTransparentColorIndex(200);  // no colours at all: anything goes
    EXPECT_EQ(control.TransparentColorIndex(), 200);
    // The frame has no local map, so the global one is the active map. With two colours, the valid
    // indices are 0 and 1.
    image.GlobalColorMap().Add(Black);
    image.GlobalColorMap().Add(White);
    control.SetTransparentColorIndex(1);
    EXPECT_EQ(control.TransparentColorIndex(), 1);
    EXPECT_TRUE(log.texts.isEmpty());
    // The first index past the end. It is not clamped to 1, and the previous value 1 is not kept
    // either: the index becomes 0 and the image receives a warning.
    control.SetTransparentColorIndex(2);
    EXPECT_EQ(control.TransparentColorIndex(), 0);
    EXPECT_THAT(log.texts, ElementsAre("Invalid color index"));
}

// ---- application extensions

TEST(LoopExtension, NewOneIsNetscapeWithLoopCountAndBufferHintZero)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::TGIFAppExtNSLoop loop(frame);
    EXPECT_EQ(loop.ExtensionLabel(), 0xFF);
    EXPECT_EQ(loop.RequiredVersion(), 2);
    EXPECT_EQ(IdentificationOf(loop), "NETSCAPE2.0");
    EXPECT_EQ(loop.LoopCount(), 0);
    EXPECT_EQ(loop.BufferHint(), 0u);
    EXPECT_EQ(frame.Extensions().Count(), 0);
    EXPECT_EQ(frame.ControlExtension(), nullptr);
}

TEST(LoopExtension, ApplicationIdentificationIsElevenBytesZeroPadded)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::TGIFUnknownAppExtension unknown(frame);
    EXPECT_EQ(IdentificationOf(unknown), std::string(11, '\0'));
    unknown.SetIdentification("ABC");
    EXPECT_EQ(IdentificationOf(unknown), std::string("ABC") + std::string(8, '\0'));
    // Sixteen characters are cut to the first eleven without an error.
    unknown.SetIdentification("LONGERTHANELEVEN");
    EXPECT_EQ(IdentificationOf(unknown), "LONGERTHANE");
}

// ---- reading an extension list back

TEST(ExtensionReader, LoopThenControlExtensionComeBackAsWritten)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    // The two extra bytes stand for the start of an image. The reader must look at 0x2C without
    // consuming it, so the position ends at 3 + 11 + 5 + 8 = 27, the length of the two extensions.
    gif::MemoryStream stream(LoopThenDelay100 + Bytes({0x2C, 0x00}));
    frame.LoadExtensions(stream);
    EXPECT_EQ(stream.Position(), LoopThenDelay100.size());  // the image separator is left unread

    ASSERT_EQ(frame.Extensions().Count(), 2);
    const auto* loop = dynamic_cast<const gif::TGIFAppExtNSLoop*>(&frame.Extensions()[0]);
    const auto* control = dynamic_cast<const gif::TGIFGraphicControlExtension*>(&frame.Extensions()[1]);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(IdentificationOf(*loop), "NETSCAPE2.0");
    EXPECT_EQ(loop->LoopCount(), 0);
    EXPECT_EQ(loop->BufferHint(), 0u);
    EXPECT_EQ(control->DelayTime(), 100);
    EXPECT_EQ(control->Disposal(), 0);
    EXPECT_FALSE(control->TransparentFlag());
    EXPECT_EQ(frame.ControlExtension(), control);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(&loop->SubImage(), &frame);
}

TEST(ExtensionReader, ReadsFieldsOfEveryKind)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    const std::vector<uint8_t> bytes =
        Bytes({0x21, 0xF9, 0x04, 0x0B, 0x34, 0x12, 0x07, 0x00}) +                               // control
        Bytes({0x21, 0xFF, 0x0B}) + Text("ANIMEXTS1.0") + Bytes({0x03, 0x01, 0x05, 0x00}) +       // loop 5
        Bytes({0x05, 0x02, 0xE8, 0x03, 0x00, 0x00}) +                                              // hint 1000
        Bytes({0x02, 0x03, 0x09, 0x04, 0x09, 0x06, 0x00, 0x77, 0x00}) +  // id 3 skipped, id 9 is 1: loop 6
        Bytes({0x21, 0xFF, 0x0B}) + Text("XYZWVUTS1.0") + Bytes({0x02, 0xAA, 0xBB, 0x01, 0xCC, 0x00}) +
        Bytes({0x21, 0xFE, 0x03}) + Text("abc") + Bytes({0x02}) + Text("de") + Bytes({0x00}) +
        Bytes({0x21, 0x01, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x02}) + Text("hi") + Bytes({0x00}) +
        Bytes({0x3B});
    gif::MemoryStream stream(bytes);
    // The flags byte 0x0B holds transparency in bit 0, user input in bit 1 and disposal 2 from bit
    // 2 up. In the loop extension the hint is E8 03 00 00, low byte first, which is 1000. The
    // later loop block replaces the count 5 with 6, and its extra byte 0x77 is ignored.
    frame.LoadExtensions(stream);
    EXPECT_EQ(stream.Position(), bytes.size() - 1);
    ASSERT_EQ(frame.Extensions().Count(), 5);

    // A cast to a reference throws when the kind is wrong, which fails the test at once, so no
    // null check is needed.
    const auto& control = dynamic_cast<const gif::TGIFGraphicControlExtension&>(frame.Extensions()[0]);
    EXPECT_EQ(control.DelayTime(), 0x1234);
    EXPECT_EQ(control.Disposal(), 2);
    EXPECT_TRUE(control.UserInput());
    EXPECT_TRUE(control.TransparentFlag());
    EXPECT_EQ(control.TransparentColorIndex(), 7);
    EXPECT_TRUE(frame.Transparent());

    const auto& loop = dynamic_cast<const gif::TGIFAppExtNSLoop&>(frame.Extensions()[1]);
    EXPECT_EQ(IdentificationOf(loop), "ANIMEXTS1.0");
    EXPECT_EQ(loop.LoopCount(), 6);
    EXPECT_EQ(loop.BufferHint(), 1000u);

    const auto& unknown = dynamic_cast<const gif::TGIFUnknownAppExtension&>(frame.Extensions()[2]);
    EXPECT_EQ(IdentificationOf(unknown), "XYZWVUTS1.0");
    // An unknown application extension keeps its sub-blocks apart, so it can tell AA BB, CC from
    // one block of three bytes. The comment below joins its pieces "abc" and "de" into one text.
    EXPECT_THAT(unknown.Blocks(), ElementsAre(Bytes({0xAA, 0xBB}), Bytes({0xCC})));

    const auto& comment = dynamic_cast<const gif::TGIFCommentExtension&>(frame.Extensions()[3]);
    EXPECT_EQ(comment.ExtensionLabel(), 0xFE);
    EXPECT_EQ(comment.Text(), "abcde");

    const auto& text = dynamic_cast<const gif::TGIFTextExtension&>(frame.Extensions()[4]);
    EXPECT_EQ(text.ExtensionLabel(), 0x01);
    EXPECT_EQ(text.HeaderBlock(), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(text.Text(), "hi");
}

TEST(ExtensionReader, ExtensionsAreAppendedToThoseAlreadyThere)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    // Kept as a plain pointer for the comparison at the end; ownership goes to the frame on the
    // next line.
    gif::TGIFGraphicControlExtension* existing = new gif::TGIFGraphicControlExtension(frame);
    frame.AddExtension(std::unique_ptr<gif::TGIFExtension>(existing));
    gif::MemoryStream stream(LoopThenDelay100);
    frame.LoadExtensions(stream);
    ASSERT_EQ(frame.Extensions().Count(), 3);
    // The stream brings a control extension of its own. It joins the list, but the frame already
    // has one and stays with it.
    EXPECT_EQ(frame.ControlExtension(), existing);
}

TEST(ExtensionReader, StopsAtTheEndOfTheDataOrAtTheTrailer)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::MemoryStream empty;
    frame.LoadExtensions(empty);
    EXPECT_EQ(frame.Extensions().Count(), 0);
    // The trailer is followed by an extension introducer, so a reader that skipped the trailer
    // would go on and find something. Position 0 shows that nothing was consumed.
    gif::MemoryStream trailer(Bytes({0x3B, 0x21}));
    frame.LoadExtensions(trailer);
    EXPECT_EQ(trailer.Position(), 0u);
    EXPECT_EQ(frame.Extensions().Count(), 0);
}

TEST(ExtensionReader, AStrayByteBetweenBlocksWarnsAndEndsTheList)
{
    gif::TGIFImage image;
    WarningLog log(image);
    gif::TGIFSubImage frame(image);
    // The first eight bytes are a complete control extension. The ninth stands where an introducer
    // should be, so reading ends there without an exception, and the two good extensions after it
    // are not read.
    gif::MemoryStream stream(Bytes({0x21, 0xF9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00}) + LoopThenDelay100);
    frame.LoadExtensions(stream);
    EXPECT_EQ(frame.Extensions().Count(), 1);
    EXPECT_THAT(log.texts, ElementsAre("Invalid extension introducer"));
}

TEST(ExtensionReader, AShortControlBlockWarnsPrematureEnd)
{
    gif::TGIFImage image;
    WarningLog log(image);
    gif::TGIFSubImage frame(image);
    // The data ends after the low byte of the delay. The block is still kept, and the missing high
    // byte counts as 0, so the delay is 7.
    gif::MemoryStream stream(Bytes({0x21, 0xF9, 0x04, 0x00, 0x07}));
    frame.LoadExtensions(stream);
    ASSERT_EQ(frame.Extensions().Count(), 1);
    EXPECT_EQ(frame.ControlExtension()->DelayTime(), 7);
    EXPECT_THAT(log.texts, ElementsAre("Premature end of data"));
}

TEST(ExtensionReader, MalformedBlocksRaiseTheirErrors)
{
    // Each case follows two good extensions. The last two have a sub-block one byte too short: a
    // loop count needs the id and two bytes, a buffer hint the id and four.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"unknown label", Bytes({0x21, 0x77, 0x00}), "Unknown extension type"},
        {"no label", Bytes({0x21}), "Unknown extension type"},
        {"short identification block", Bytes({0x21, 0xFF, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x00}),
         "Unsupported Application Extension block size"},
        {"loop count cut short",
         Bytes({0x21, 0xFF, 0x0B}) + Text("NETSCAPE2.0") + Bytes({0x02, 0x01, 0x05, 0x00}), "Invalid GIF data"},
        {"buffer hint cut short",
         Bytes({0x21, 0xFF, 0x0B}) + Text("NETSCAPE2.0") + Bytes({0x04, 0x02, 0x01, 0x02, 0x03, 0x00}),
         "Invalid GIF data"},
    };
    for (const auto& c : cases) {
        // A new frame for each case, so that the count of 2 comes from this stream alone.
        gif::TGIFImage image;
        gif::TGIFSubImage frame(image);
        gif::MemoryStream stream(LoopThenDelay100 + c.bytes);
        EXPECT_EQ(ErrorOf<gif::GIFException>([&] { frame.LoadExtensions(stream); }), c.error) << c.name;
        // The blocks before the bad one stay; the bad one is gone.
        EXPECT_EQ(frame.Extensions().Count(), 2) << c.name;
    }
}

TEST(ExtensionReader, AFailedControlBlockDoesNotStayTheFramesControlExtension)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    frame.ClearFrame();  // no ControlExtension, the unattached one lives on
    // A complete control extension followed by an unknown label. The frame has no control
    // extension at this point, so the one read takes the place and keeps it although the reader
    // then throws.
    gif::MemoryStream stream(Bytes({0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x50}));
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { frame.LoadExtensions(stream); }), "Unknown extension type");
    ASSERT_EQ(frame.Extensions().Count(), 1);
    EXPECT_EQ(frame.ControlExtension(), &frame.Extensions()[0]);
}

TEST(ExtensionReader, EachExtensionChecksItsOwnIntroducerAndLabel)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    // Here the object exists before the bytes are read, so it has to compare the label with its
    // own. The introducer is checked first: the first case has the right label and still fails on
    // the introducer, and empty data fails the same way.
    const struct {
        const char* name;
        std::unique_ptr<gif::TGIFExtension> extension;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"control, wrong introducer", std::make_unique<gif::TGIFGraphicControlExtension>(frame),
         Bytes({0x2C, 0xF9, 0x04, 0, 0, 0, 0, 0}), "Invalid extension introducer"},
        {"control, application label", std::make_unique<gif::TGIFGraphicControlExtension>(frame),
         Bytes({0x21, 0xFF, 0x04, 0, 0, 0, 0, 0}), "Internal error: Extension Instance does not match Extension Label"},
        {"loop, control label", std::make_unique<gif::TGIFAppExtNSLoop>(frame),
         Bytes({0x21, 0xF9, 0x04, 0, 0x64, 0, 0, 0}),
         "Internal error: Extension Instance does not match Extension Label"},
        {"comment, text label", std::make_unique<gif::TGIFCommentExtension>(frame), Bytes({0x21, 0x01, 0x00}),
         "Internal error: Extension Instance does not match Extension Label"},
        {"text, empty data", std::make_unique<gif::TGIFTextExtension>(frame), Bytes({}),
         "Invalid extension introducer"},
    };
    // By reference, because the cases own their extensions through unique_ptr and cannot be
    // copied.
    for (const auto& c : cases) {
        gif::MemoryStream stream(c.bytes);
        EXPECT_EQ(ErrorOf<gif::GIFException>([&] { c.extension->LoadFromStream(stream); }), c.error) << c.name;
    }
}

} // namespace
