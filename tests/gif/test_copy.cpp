// Deep copies of images and frames: content, settings kept and not kept, extensions re-created
// through their file form, listeners, and independence from the source.
#include "support_decode.h"
#include "support_model.h"

#include "gif/GIFImage.h"
#include "gif/write/GIFWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using surface::Black;
using surface::Color;
using surface::White;

namespace {

// Fills the pixels row by row with a repeating run of palette indices. The arithmetic is integer:
// with two colours and shift 0 the values i * 5 / 3 are 0, 1, 3, 5, 6, 8, 10, 11, giving 0 1 1 1 0
// 0 0 1. A shift of 1 inverts that run. The colour count must not be 0, since it is the divisor.
std::vector<uint8_t> Pattern(int width, int height, int shift, int colors)
{
    std::vector<uint8_t> indices(size_t(width * height));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t((i * 5 / 3 + size_t(shift)) % size_t(colors));
    return indices;
}

// A built animation: 24 x 8, three frames, the looping extension and delays, a sorted global
// map, and a local map on the last frame.
void Build(gif::TGIFImage& image)
{
    image.SetScreenWidth(24);
    image.SetScreenHeight(8);
    for (int i = 0; i < 3; ++i) {
        gif::TGIFSubImage& frame = Append(image, 24, 8, Pattern(24, 8, i, 2));
        // Added before the control extension, so frame 0 lists the loop first and the control
        // second, while the other two frames have just a control.
        if (i == 0)
            frame.AddExtension(std::make_unique<gif::TGIFAppExtNSLoop>(frame));
        // Delays come out as 10, 20 and 30, so a copy that mixed up its frames would show a wrong
        // delay.
        AddControl(frame, 10 * (i + 1));
    }
    const std::vector<Color> global = {Black, White};
    image.GlobalColorMap().ImportTriples(global.data(), 2);
    image.GlobalColorMap().SetSorted(true);
    const std::vector<Color> local = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    gif::TGIFSubImage& last = image.FrameAt(2);
    // The local map has three entries because the pixels written next use indices 0 to 2, one more
    // than the global map offers. The temporary vector those pixels come from lives until the end
    // of the copying statement, which is long enough.
    last.ColorMap().ImportTriples(local.data(), 3);
    std::copy_n(Pattern(24, 8, 1, 3).begin(), 24 * 8, last.Data());
}

// Saves the image and also runs the decoder check on the result, so a test that compares two files
// has checked along the way that both can be read back.
std::vector<uint8_t> FileOf(gif::TGIFImage& image)
{
    gif::MemoryStream stream;
    image.SaveToStream(stream);
    ExpectDecodersReadBack(stream.Bytes(), image);
    return stream.Bytes();
}

// Gives the frame's extension list in file form. Comparing these bytes covers the kinds, the
// fields and the order of the extensions at once, without casting each one.
std::vector<uint8_t> ExtensionBytes(const gif::TGIFSubImage& frame)
{
    gif::MemoryStream stream;
    gif::SaveExtensionList(frame.Extensions(), stream);
    return stream.Bytes();
}

// Five empty handlers, one for each notification slot. They do nothing when called; their
// addresses are what matters, as a handler copied into the wrong slot is then found by comparing
// pointers.
void OnStart(const gif::PaintEvent&) {}
void OnFrame(const gif::PaintEvent&) {}
void OnAfter(const gif::PaintEvent&) {}
void OnLoop(const gif::PaintEvent&) {}
void OnEnd(const gif::PaintEvent&) {}

using PaintHandler = void (*)(const gif::PaintEvent&);

// The slot yields its target only when it holds exactly a plain function pointer of this type. An
// empty slot or one holding a lambda gives null, which differs from each of the handlers above.
PaintHandler HandlerOf(const gif::PaintNotification& slot)
{
    const auto* target = slot.target<PaintHandler>();
    return target ? *target : nullptr;
}

// An application extension whose loop block is one byte short, which the reader rejects with
// "Invalid GIF data".
class ShortLoopBlock : public gif::TGIFApplicationExtension {
public:
    explicit ShortLoopBlock(gif::TGIFSubImage& frame) : gif::TGIFApplicationExtension(frame)
    {
        // The identification has to be one the reader knows as a looping extension. Under an
        // unknown name the sub-blocks would be taken as they are and nothing would fail.
        SetIdentification("NETSCAPE2.0");
    }
    void SaveSubBlocks(gif::OutputStream& stream) const override
    {
        // Length 2, then the id 1 and a single byte of loop count, then the terminator. A complete
        // block has length 3, with two count bytes after the id.
        const uint8_t blocks[] = {0x02, 0x01, 0x05, 0x00};
        stream.WriteBuffer(blocks, sizeof blocks);
    }
    // Reads nothing and so cannot fail. The error the failure test waits for comes from the class
    // the reader creates for this identification, not from here.
    void LoadSubBlocks(gif::MemoryStream&) override {}
};

// ---- images

TEST(ImageCopy, HasTheSameFramesMapsAndExtensionsAndWritesTheSameFile)
{
    gif::TGIFImage source;
    Build(source);
    gif::TGIFImage copy;
    copy.CopyFrom(&source);

    EXPECT_EQ(copy.ScreenWidth(), 24);
    EXPECT_EQ(copy.ScreenHeight(), 8);
    EXPECT_EQ(EntriesOf(copy.GlobalColorMap()), EntriesOf(source.GlobalColorMap()));
    EXPECT_TRUE(copy.GlobalColorMap().Sorted());
    // An ASSERT, since the loop below indexes three frames and must not run on a shorter list.
    ASSERT_EQ(copy.FrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const gif::TGIFSubImage& a = source.FrameAt(i);
        const gif::TGIFSubImage& b = copy.FrameAt(i);
        // Frames and extensions point back at their owner. Both links must lead into the copy; one
        // still leading to the source would dangle once the source is destroyed.
        EXPECT_EQ(&b.Image(), &copy);
        EXPECT_EQ(IndicesOf(b), IndicesOf(a));
        EXPECT_EQ(EntriesOf(b.ColorMap()), EntriesOf(a.ColorMap()));
        EXPECT_EQ(ExtensionBytes(b), ExtensionBytes(a));
        ASSERT_NE(b.ControlExtension(), nullptr);
        EXPECT_EQ(&b.ControlExtension()->SubImage(), &b);
        EXPECT_EQ(b.ControlExtension()->DelayTime(), 10 * (i + 1));
    }
    EXPECT_EQ(Hex(FileOf(copy)), Hex(FileOf(source)));
}

TEST(ImageCopy, SharesFramePixelsUntilEitherSideWritesThem)
{
    auto source = std::make_unique<gif::TGIFImage>();
    Build(*source);
    const std::vector<uint8_t> before = IndicesOf(source->FrameAt(0));
    gif::TGIFImage copy;
    // The next check reads through const references on purpose. The non-const Data() hands out
    // writable pixels, which gives a frame its own storage, so calling it here would end the
    // sharing that is being checked.
    copy.CopyFrom(source.get());
    // The copy costs per frame, not per pixel.
    EXPECT_EQ(std::as_const(copy).FrameAt(0).Data(), std::as_const(*source).FrameAt(0).Data());

    // Flipping the lowest bit swaps indices 0 and 1, so the write changes the pixel whatever it
    // held and stays inside the two-colour map.
    const uint8_t old = copy.FrameAt(0).Pixel(2, 1);
    copy.FrameAt(0).SetPixel(2, 1, uint8_t(old ^ 1));
    EXPECT_EQ(IndicesOf(source->FrameAt(0)), before);
    EXPECT_EQ(copy.FrameAt(0).Pixel(2, 1), uint8_t(old ^ 1));

    // Frame 1 is now shared by three images, with the copy in the middle. The source and the
    // second copy each change a different byte, and the middle one must differ from both, so
    // neither write may reach it.
    gif::TGIFImage second;
    second.CopyFrom(&copy);
    source->FrameAt(1).Data()[0] ^= 1;
    second.FrameAt(1).Data()[3] ^= 1;
    EXPECT_NE(IndicesOf(copy.FrameAt(1)), IndicesOf(source->FrameAt(1)));
    EXPECT_NE(IndicesOf(copy.FrameAt(1)), IndicesOf(second.FrameAt(1)));

    // The copy outlives its source's pixels.
    const std::vector<uint8_t> copied = IndicesOf(copy.FrameAt(2));
    // Nobody has written frame 2 since the copy was made, so its pixels are still shared when the
    // source goes away.
    source.reset();
    EXPECT_EQ(IndicesOf(copy.FrameAt(2)), copied);
}

TEST(ImageCopy, TakesTheHeaderAsStored)
{
    gif::TGIFImage source;
    Build(source);
    // These fields are written straight into the descriptor after the maps are in place. The copy
    // has to carry them over as they are and not work them out again from its colour maps.
    gif::ScreenDescriptor& header = source.Header().Descriptor();
    header.PackedFields = 0x91;
    header.BackgroundColorIndex = 1;
    header.AspectRatio = 49;
    gif::TGIFImage copy;
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.Header().Descriptor().PackedFields, 0x91);
    EXPECT_EQ(copy.Header().Descriptor().BackgroundColorIndex, 1);
    EXPECT_EQ(copy.Header().Descriptor().AspectRatio, 49);
}

TEST(ImageCopy, CopiesTheDrawingSettingsAndPaintNotificationsButNotQuantizerEncodingOrSpeed)
{
    gif::TGIFImage source;
    Build(source);
    source.PaintFlags = 0x0123;
    source.DitherKind = gif::Dithering::FloydSteinberg;
    source.PainterPriority = gif::ThreadPriority::High;
    source.FixedFrame = 2;
    source.PaintBackground = Color{1, 2, 3};
    // Neither 4 nor 250 is what a new image has, which is 8 and 100, so the checks on the fresh
    // copy can tell a kept default from a copied value.
    source.QuantizerBits = 4;
    source.SpeedPercent = 250;
    source.OnStartPaint = OnStart;
    source.OnFramePaint = OnFrame;
    source.OnAfterPaint = OnAfter;
    source.OnLoop = OnLoop;
    source.OnEndPaint = OnEnd;

    gif::TGIFImage fresh;
    fresh.CopyFrom(&source);
    EXPECT_EQ(fresh.PaintFlags, 0x0123);
    EXPECT_EQ(fresh.DitherKind, gif::Dithering::FloydSteinberg);
    EXPECT_EQ(fresh.ReductionMode, gif::ColorReduction::ColorCube);
    EXPECT_EQ(fresh.PainterPriority, gif::ThreadPriority::High);
    EXPECT_EQ(fresh.FixedFrame, 2);
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(fresh.PaintBackground, (Color{1, 2, 3}));
    EXPECT_EQ(HandlerOf(fresh.OnStartPaint), &OnStart);
    EXPECT_EQ(HandlerOf(fresh.OnFramePaint), &OnFrame);
    EXPECT_EQ(HandlerOf(fresh.OnAfterPaint), &OnAfter);
    EXPECT_EQ(HandlerOf(fresh.OnLoop), &OnLoop);
    EXPECT_EQ(HandlerOf(fresh.OnEndPaint), &OnEnd);
    EXPECT_EQ(fresh.QuantizerBits, 8);
    EXPECT_EQ(fresh.Encoding, gif::PixelEncoding::LZW);
    EXPECT_EQ(fresh.SpeedPercent, 100);

    // Those three are the copy's own, whatever they were.
    gif::TGIFImage tuned;
    // The values 6 and 40 differ from the source's 4 and 250 and from the defaults 8 and 100. The
    // copy must therefore neither take them over nor reset them.
    tuned.QuantizerBits = 6;
    tuned.SpeedPercent = 40;
    tuned.CopyFrom(&source);
    EXPECT_EQ(tuned.QuantizerBits, 6);
    EXPECT_EQ(tuned.SpeedPercent, 40);
}

TEST(ImageCopy, EndsWithoutWarningOrProgressListener)
{
    gif::TGIFImage source;
    Build(source);
    source.OnWarning = [](const QString&) {};
    source.OnProgress = [](int, const QString&) {};
    gif::TGIFImage copy;
    // The copy has a listener of its own beforehand, so the test shows that it is removed and not
    // just left uncopied. Paint notifications behave differently: those are taken from the source.
    copy.OnWarning = [](const QString&) {};
    copy.CopyFrom(&source);
    EXPECT_FALSE(copy.OnWarning);
    EXPECT_FALSE(copy.OnProgress);
    EXPECT_TRUE(source.OnWarning);
    EXPECT_TRUE(source.OnProgress);
}

TEST(ImageCopy, AFailurePartWayKeepsTheFramesCopiedSoFarAndEmptiesTheListeners)
{
    gif::TGIFImage source;
    Build(source);
    gif::TGIFSubImage& second = source.FrameAt(1);
    // Frame 0 has a proper looping extension and copies without trouble. The bad block sits in
    // frame 1, so the exception arises with one frame finished, and the frame that failed must not
    // remain in the copy.
    second.AddExtension(std::make_unique<ShortLoopBlock>(second));
    source.OnWarning = [](const QString&) {};
    source.OnProgress = [](int, const QString&) {};

    gif::TGIFImage copy;
    try {
        copy.CopyFrom(&source);
        ADD_FAILURE() << "the copy did not fail";
    } catch (const gif::GIFException& e) {
        EXPECT_STREQ(e.what(), "Invalid GIF data");
    }
    EXPECT_EQ(copy.FrameCount(), 1);
    EXPECT_FALSE(copy.OnWarning);
    EXPECT_FALSE(copy.OnProgress);
}

TEST(ImageCopy, IsIndependentOfItsSource)
{
    auto source = std::make_unique<gif::TGIFImage>();
    Build(*source);
    const std::vector<uint8_t> before = FileOf(*source);
    gif::TGIFImage copy;
    copy.CopyFrom(source.get());
    source.reset();
    EXPECT_EQ(Hex(FileOf(copy)), Hex(before));
}

TEST(ImageCopy, OfItselfChangesNothing)
{
    gif::TGIFImage image;
    Build(image);
    const std::vector<uint8_t> before = FileOf(image);
    const gif::TGIFSubImage* first = &image.FrameAt(0);
    image.OnProgress = [](int, const QString&) {};
    // A copy normally drops the old frames and empties the listeners. Done here, that would
    // destroy the source before it was read, so the image must notice that it is its own source
    // before it changes anything.
    image.CopyFrom(&image);
    EXPECT_EQ(&image.FrameAt(0), first);
    EXPECT_TRUE(image.OnProgress);
    EXPECT_EQ(Hex(FileOf(image)), Hex(before));
}

TEST(ImageCopy, OfNothingClearsTheImage)
{
    gif::TGIFImage image;
    Build(image);
    // Null is a valid argument and means an empty image: no frames, no global colours and no
    // screen size.
    image.CopyFrom(nullptr);
    EXPECT_EQ(image.FrameCount(), 0);
    EXPECT_EQ(image.GlobalColorMap().Count(), 0);
    EXPECT_EQ(image.ScreenWidth(), 0);
}

TEST(ImageCopy, ReplacesWhatTheCopyHeldBefore)
{
    gif::TGIFImage source;
    Build(source);
    gif::TGIFImage copy;
    // Larger than the source's 24 x 8 in both directions, so a screen size left over from these
    // frames would show up in the checks.
    Append(copy, 40, 40, std::vector<uint8_t>(1600, 0));
    Append(copy, 40, 40, std::vector<uint8_t>(1600, 0));
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.FrameCount(), 3);
    EXPECT_EQ(copy.ScreenWidth(), 24);
    EXPECT_EQ(copy.ScreenHeight(), 8);
}

TEST(ImageCopy, GrowsTheScreenToHoldEveryFrame)
{
    gif::TGIFImage source;
    Build(source);
    source.FrameAt(1).SetLeft(10);  // reaches to 34, and the screen grew with it
    // Set directly in the descriptor, below what the frames need. The copy starts from 20 x 4 and
    // is widened by its frames: frame 1 ends at 10 + 24 = 34, and each frame is 8 high.
    source.Header().Descriptor().ScreenWidth = 20;
    source.Header().Descriptor().ScreenHeight = 4;
    gif::TGIFImage copy;
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.ScreenWidth(), 34);
    EXPECT_EQ(copy.ScreenHeight(), 8);
}

// ---- frames

TEST(FrameCopy, LoopThenControlExtensionComeOutAsTheSameKindsInOrder)
{
    gif::TGIFImage image;
    gif::TGIFSubImage& source = Append(image, 4, 2, {0, 1, 1, 0, 1, 0, 0, 1});
    source.AddExtension(std::make_unique<gif::TGIFAppExtNSLoop>(source));
    AddControl(source, 100);

    // A frame that belongs to an image without being in its frame list. It refers to the image and
    // is declared after it, so it is destroyed first.
    gif::TGIFSubImage copy(image);
    copy.CopyFrom(source);
    ASSERT_EQ(copy.Extensions().Count(), 2);
    // The extensions are created anew from their file form, so the casts check that the reader
    // chose the same classes again. A generic extension with the same bytes would fail here.
    const auto* loop = dynamic_cast<const gif::TGIFAppExtNSLoop*>(&copy.Extensions()[0]);
    const auto* control = dynamic_cast<const gif::TGIFGraphicControlExtension*>(&copy.Extensions()[1]);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(loop->LoopCount(), 0);
    EXPECT_EQ(control->DelayTime(), 100);
    EXPECT_EQ(copy.ControlExtension(), control);
    EXPECT_EQ(&control->SubImage(), &copy);
    EXPECT_EQ(IndicesOf(copy), IndicesOf(source));
    EXPECT_EQ(copy.Width(), 4);
    EXPECT_EQ(copy.Height(), 2);
}

TEST(FrameCopy, TakesDescriptorTransparencyAndLocalMap)
{
    gif::TGIFImage image;
    image.SetScreenWidth(20);
    image.SetScreenHeight(20);
    gif::TGIFSubImage& source = Append(image, 3, 2, {0, 1, 2, 2, 1, 0});
    source.SetLeft(5);
    source.SetTop(7);
    // Bit 0x40 of the packed byte is the interlace flag, which Interlaced() reports for the copy
    // below.
    source.SetDescriptorPacked(0x40);
    const std::vector<Color> local = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    source.ColorMap().ImportTriples(local.data(), 3);
    source.ColorMap().SetSorted(true);
    gif::TGIFGraphicControlExtension& control = AddControl(source, 5);
    control.SetTransparentFlag(true);
    // Index 2 is the last entry of the three-colour local map. One outside the active map would be
    // stored as 0, and the check on the copy would then fail.
    control.SetTransparentColorIndex(2);

    gif::TGIFSubImage copy(image);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Left(), 5);
    EXPECT_EQ(copy.Top(), 7);
    EXPECT_EQ(copy.DescriptorPacked(), 0x40);
    EXPECT_TRUE(copy.Interlaced());
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(EntriesOf(copy.ColorMap()), local);
    EXPECT_TRUE(copy.ColorMap().Sorted());
    ASSERT_NE(copy.ControlExtension(), nullptr);
    EXPECT_EQ(&copy.ControlExtension()->SubImage(), &copy);
    EXPECT_EQ(copy.ControlExtension()->TransparentColorIndex(), 2);
    EXPECT_TRUE(copy.ControlExtension()->TransparentFlag());
    EXPECT_EQ(copy.ControlExtension()->DelayTime(), 5);
    EXPECT_EQ(copy.Extensions().Count(), 1);
}

TEST(FrameCopy, OfAnEmptyFrameIsEmptyWithoutExtensions)
{
    gif::TGIFImage image;
    gif::TGIFSubImage empty(image);
    AddControl(empty, 9);
    gif::TGIFSubImage copy(image);
    copy.CopyFrom(*FrameOf(image, 2, 2, {1, 1, 1, 1}));
    AddControl(copy, 3);
    // The source has a control extension but no pixels, and the target has both. The result has
    // neither, so extensions of an empty frame are not copied and the target's old ones do not
    // survive.
    copy.CopyFrom(empty);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.Extensions().Count(), 0);
    EXPECT_EQ(copy.ControlExtension(), nullptr);
    EXPECT_EQ(copy.Width(), 0);
}

TEST(FrameCopy, OfItselfChangesNothing)
{
    gif::TGIFImage image;
    gif::TGIFSubImage& frame = Append(image, 2, 2, {0, 1, 1, 0});
    gif::TGIFGraphicControlExtension& control = AddControl(frame, 4);
    // Pointers are compared as well as contents: a frame that rebuilt its extensions or pixels
    // from itself would hold equal values at new addresses.
    const uint8_t* data = frame.Data();
    frame.CopyFrom(frame);
    EXPECT_EQ(frame.Data(), data);
    EXPECT_EQ(frame.ControlExtension(), &control);
    EXPECT_EQ(IndicesOf(frame), (std::vector<uint8_t>{0, 1, 1, 0}));
}

TEST(FrameCopy, GetsItsOwnCopyOfTheCachedPicture)
{
    gif::TGIFImage image;
    const std::vector<Color> global = {Black, White};
    image.GlobalColorMap().ImportTriples(global.data(), 2);
    gif::TGIFSubImage& source = Append(image, 3, 2, {0, 1, 0, 1, 1, 0});
    // Draws the frame and leaves the picture cached in it. The pointer refers to that cache, so it
    // may be used only until DropBitmap() below.
    const surface::Bitmap* picture = source.GetBitmap();
    ASSERT_NE(picture, nullptr);

    gif::TGIFSubImage copy(image);
    copy.CopyFrom(source);
    ASSERT_TRUE(copy.HasBitmap());
    EXPECT_NE(copy.CachedBitmap(), picture);
    EXPECT_EQ(PixelsOf(*copy.CachedBitmap()), PixelsOf(*picture));
    source.DropBitmap();
    EXPECT_TRUE(copy.HasBitmap());

    // With the source's picture dropped there is nothing to duplicate, and copying does not draw
    // one.
    gif::TGIFSubImage withoutPicture(image);
    withoutPicture.CopyFrom(source);
    EXPECT_FALSE(withoutPicture.HasBitmap());
}

}  // namespace
