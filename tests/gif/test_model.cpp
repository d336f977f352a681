/*
 * Exercises the in-memory GIF model from the smallest piece upwards: bit counts, colour maps, the
 * image with its frames, the pictures built from them, and the players that draw them. A test
 * usually builds its own image, and frames are created against that image before they are handed
 * over to it by unique pointer. Pixels are colour indices; GetBitmap resolves them through the
 * active colour map and keeps the result until a change or an explicit drop discards it. Changes
 * to the image signal OnChange and ask the current player to stop. Fake players stand in for the
 * drawing threads, and must be removed from an image that outlives them.
 */
#include "support_model.h"

#include "uithread/HandOver.h"
#include "uithread/UiThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using surface::Black;
using surface::Color;
using surface::White;
using testing::ElementsAre;

namespace {

constexpr Color Red{255, 0, 0};
constexpr Color Grey{102, 102, 102};

TEST(BitsForColorCount, SmallestPowerOfTwoThatHoldsTheEntries)
{
    // The pairs sit on both sides of each power of two: 16 entries fit in 4 bits, 17 need 5. Zero
    // entries give 0, and a single entry still gives 1 bit although 2^0 would hold it.
    const struct {
        int n, bits;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {16, 4},
                 {17, 5}, {32, 5}, {33, 6}, {64, 6}, {65, 7}, {128, 7}, {129, 8}, {256, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(gif::BitsForColorCount(c.n), c.bits) << c.n << " entries";
}

// ---- colour maps

TEST(ColorMap, AppendsUpTo256EntriesThenOverflows)
{
    gif::TGIFImage image;
    gif::TGIFColorMap& map = image.GlobalColorMap();
    // Fills indices 0 to 254, so that the next Add takes 255, the last index a byte can hold.
    for (int i = 0; i < 255; ++i)
        map.Add({uint8_t(i), 0, 0});
    EXPECT_EQ(map.Add(White), 255);
    EXPECT_EQ(map.Count(), 256);
    // The refused entry must leave the map as it was: the count stays 256 and the last colour is
    // still White, not Red.
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { map.Add(Red); }), "Color table overflow");
    EXPECT_EQ(map.Count(), 256);
    EXPECT_EQ(map.Entry(255), White);
}

TEST(ColorMap, CapacityGrowsTo16ThenInSteppedMultiplesOf32)
{
    gif::TGIFImage image;
    gif::TGIFColorMap& map = image.GlobalColorMap();
    EXPECT_EQ(map.Capacity(), 0);
    // Counts must ascend, because one map grows through all the steps. The values straddle the
    // limits: 16 entries still fit the first room, 17 move to 32, 33 to 64, and 100 need 128 since
    // 96 would be too few.
    const struct {
        int count, capacity;
    } steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {100, 128}, {255, 256}, {256, 256}};
    for (const auto& step : steps) {
        while (map.Count() < step.count)
            map.Add(Black);
        EXPECT_EQ(map.Capacity(), step.capacity) << step.count << " entries";
    }
    // Clearing gives the room back as well as the entries, so the capacity returns to 0 and not to
    // 16.
    map.Clear();
    EXPECT_EQ(map.Capacity(), 0);
    EXPECT_EQ(map.Count(), 0);
}

TEST(ColorMap, AddingOrRemovingClearsTheSortedFlag)
{
    gif::TGIFImage image;
    gif::TGIFColorMap& map = image.GlobalColorMap();
    map.Add(Black);
    map.Add(White);
    // Black, White happens to be set as sorted by hand; the flag is a statement by the caller,
    // which an Add can make untrue.
    map.SetSorted(true);
    map.Add(Red);
    EXPECT_FALSE(map.Sorted());
    // The flag has to be set again, or the check after Delete would pass merely because Add had
    // already cleared it.
    map.SetSorted(true);
    // Deleting index 0 closes the gap: White moves from 1 to 0 and Red from 2 to 1. Pixel indices
    // that refer to later entries would shift in meaning.
    map.Delete(0);
    EXPECT_FALSE(map.Sorted());
    EXPECT_THAT(EntriesOf(map), ElementsAre(White, Red));
}

TEST(ColorMap, SortedMapFindsTheFirstMatchUnsortedTheLast)
{
    gif::TGIFImage image;
    gif::TGIFColorMap& map = image.GlobalColorMap();
    // Red is stored twice, at 0 and 2, so the index returned tells which end the search prefers.
    map.Add(Red);
    map.Add(White);
    map.Add(Red);
    EXPECT_EQ(map.IndexOf(Red), 2);
    // Setting the flag does not reorder anything: White is still found at 1 afterwards. It only
    // changes which of the two Reds is found.
    map.SetSorted(true);
    EXPECT_EQ(map.IndexOf(Red), 0);
    EXPECT_EQ(map.IndexOf(Grey), -1);
    EXPECT_EQ(map.AddUnique(White), 1);
    // White was present, so AddUnique returned its index without adding. Grey is missing from the
    // three entries and is appended at index 3.
    EXPECT_EQ(map.AddUnique(Grey), 3);
}

TEST(ColorMap, EntryOutOfRangeWarnsAndGivesEntryZeroOrFailsWhenEmpty)
{
    gif::TGIFImage image;
    WarningLog log(image);
    gif::TGIFColorMap& map = image.GlobalColorMap();
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { map.Entry(0); }), "Color table is empty");
    map.Add(Red);
    map.Add(White);
    // Starts the log afresh, so that the list checked below holds just the warnings of the two bad
    // lookups.
    log.texts.clear();
    EXPECT_EQ(map.Entry(1), White);
    EXPECT_TRUE(log.texts.isEmpty());
    // Index 2 is one past the end of a map of two. Reading is lenient: each bad index gives entry
    // 0, here Red, and one warning, while an empty map has no entry to fall back on and throws.
    EXPECT_EQ(map.Entry(2), Red);
    EXPECT_EQ(map.Entry(-1), Red);
    EXPECT_THAT(log.texts, ElementsAre("Invalid color index", "Invalid color index"));
}

TEST(ColorMap, DeletingAMissingEntryFails)
{
    gif::TGIFImage image;
    gif::TGIFColorMap& map = image.GlobalColorMap();
    map.Add(Red);
    // Unlike a lookup, a deletion with a bad index throws and removes nothing. With one entry, 1
    // is already out of range.
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { map.Delete(1); }), "Invalid color index");
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { map.Delete(-1); }), "Invalid color index");
    EXPECT_EQ(map.Count(), 1);
}

TEST(ColorMap, AssignCopiesEntriesCapacityAndSortedFlag)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::TGIFColorMap& source = image.GlobalColorMap();
    for (int i = 0; i < 20; ++i)
        source.Add({uint8_t(i), 1, 2});
    source.SetSorted(true);
    // Gives the target an entry of its own first, so that the comparison shows Assign replacing
    // the contents and not appending to them.
    frame.ColorMap().Add(Red);
    frame.ColorMap().Assign(source);
    EXPECT_EQ(EntriesOf(frame.ColorMap()), EntriesOf(source));
    // 20 entries exceed the first 16, so the capacity is the next step, 32.
    EXPECT_EQ(frame.ColorMap().Capacity(), 32);
    EXPECT_TRUE(frame.ColorMap().Sorted());
}

// A map keeps up to 16 entries in itself and more on the heap: entries, their order, deletion,
// assignment and import hold across that line in both directions.
TEST(ColorMap, EntriesHoldAcrossTheMapsOwnRoomAndTheHeap)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    gif::TGIFColorMap& map = frame.ColorMap();
    std::vector<Color> expected;
    // The 17th entry, at i = 16, is the one that no longer fits in the map itself. Comparing the
    // whole contents after each Add catches an entry lost or misplaced in that move. The largest
    // red value is 190, so no colour repeats by wrapping round.
    for (int i = 0; i < 20; ++i) {
        const Color c{uint8_t(10 * i), uint8_t(i), 7};
        EXPECT_EQ(map.Add(c), i);
        expected.push_back(c);
        ASSERT_EQ(EntriesOf(map), expected) << i + 1 << " entries";
    }
    // Leaves 19 entries, still on the heap. What was at 16 is now at 15, which the IndexOf check
    // confirms from the map's side.
    map.Delete(3);
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(EntriesOf(map), expected);
    EXPECT_EQ(map.IndexOf(expected[15]), 15);

    gif::TGIFColorMap& small = image.GlobalColorMap();
    small.Add(Red);
    small.Add(Grey);
    // From 19 entries down to 2: the map must return to its own room, with the capacity back at
    // 16, and deletion must then work there.
    map.Assign(small);
    EXPECT_THAT(EntriesOf(map), ElementsAre(Red, Grey));
    EXPECT_EQ(map.Capacity(), 16);
    map.Delete(0);
    EXPECT_THAT(EntriesOf(map), ElementsAre(Grey));

    gif::TGIFSubImage large(image);
    for (const Color& c : expected)
        large.ColorMap().Add(c);
    // The opposite direction: a map holding one entry takes 19, and so needs the heap again.
    map.Assign(large.ColorMap());
    EXPECT_EQ(EntriesOf(map), expected);
    EXPECT_EQ(map.Capacity(), 32);
    // Import replaces 19 entries by the three at positions 4 to 6, bringing the map back below the
    // line once more.
    map.ImportTriples(expected.data() + 4, 3);
    EXPECT_EQ(EntriesOf(map), std::vector<Color>(expected.begin() + 4, expected.begin() + 7));
    EXPECT_EQ(map.Capacity(), 16);
    // The palette holds exactly the three entries in use, not the 16 there is room for.
    EXPECT_EQ(map.MakePalette()->Entries(), EntriesOf(map));
}

TEST(ColorMap, ImportReplacesTheEntriesAndTakesAtMost256)
{
    gif::TGIFImage image;
    gif::TGIFColorMap& map = image.GlobalColorMap();
    map.Add(Red);
    map.SetSorted(true);
    // 300 colours are more than a map can hold. Import keeps the first 256 and drops the other 44
    // silently, where Add would throw. White in front shows that the start of the source is kept
    // and that the old Red is gone.
    std::vector<Color> many(300, Grey);
    many[0] = White;
    map.ImportTriples(many.data(), int(many.size()));
    EXPECT_EQ(map.Count(), 256);
    EXPECT_EQ(map.Entry(0), White);
    EXPECT_FALSE(map.Sorted());
    map.ImportPalette(surface::Palette({Black, Red}));
    EXPECT_THAT(EntriesOf(map), ElementsAre(Black, Red));
}

// ---- image: settings, size, frames

TEST(Image, NewImageHasTheDefaultSettingsAndNoColors)
{
    gif::TGIFImage image;
    EXPECT_EQ(image.PaintFlags, 0x068F);
    EXPECT_EQ(image.ReductionMode, gif::ColorReduction::ColorCube);
    EXPECT_EQ(image.QuantizerBits, 8);
    EXPECT_EQ(image.DitherKind, gif::Dithering::None);
    EXPECT_EQ(image.Encoding, gif::PixelEncoding::LZW);
    EXPECT_EQ(image.PainterPriority, gif::ThreadPriority::Normal);
    EXPECT_EQ(image.SpeedPercent, 100);
    EXPECT_EQ(image.FixedFrame, -1);
    EXPECT_FALSE(image.PaintBackground.has_value());
    EXPECT_FALSE(image.OnWarning || image.OnProgress || image.OnStartPaint || image.OnFramePaint ||
                 image.OnAfterPaint || image.OnLoop || image.OnEndPaint);
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.ScreenWidth(), 0);
    EXPECT_EQ(image.ScreenHeight(), 0);
    EXPECT_EQ(image.PixelDepth(), 0);
    // Colour resolution is the pixel depth minus one, so an image without colours, with depth 0,
    // gives -1.
    EXPECT_EQ(image.ColorResolution(), -1);
    // The value 1 stands for the older format version; 2 means that 89a is needed.
    EXPECT_EQ(image.Header().RequiredVersion(), 1);
    EXPECT_EQ(image.Palette(), nullptr);
    EXPECT_FALSE(gif::PaletteDisplay());  // the offscreen screen has 32 bits per pixel
    EXPECT_FALSE(image.DitherPictures());
}

TEST(Image, ScreenSizeBelowAFramesExtentFailsAndKeepsTheSize)
{
    gif::TGIFImage image;
    // The screen is made large enough beforehand, so that placing the frame does not grow it and
    // the limits below come from the frame alone.
    image.SetScreenWidth(32);
    image.SetScreenHeight(16);
    auto frame = FrameOf(image, 10, 6, {});
    frame->SetLeft(20);
    frame->SetTop(8);
    image.AppendFrame(std::move(frame));

    // The frame reaches to 20 + 10 = 30 across and 8 + 6 = 14 down. One less in either direction
    // is refused, and the old size must survive the exception.
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { image.SetScreenWidth(29); }),
              "Image width too small for contained frames");
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { image.SetScreenHeight(13); }),
              "Image height too small for contained frames");
    EXPECT_EQ(image.ScreenWidth(), 32);
    EXPECT_EQ(image.ScreenHeight(), 16);
    // An exact fit is allowed: the limit is the frame's extent itself.
    image.SetScreenWidth(30);
    image.SetScreenHeight(14);
    EXPECT_EQ(image.ScreenWidth(), 30);
    EXPECT_EQ(image.ScreenHeight(), 14);
}

TEST(Image, ANewScreenSizeSignalsAChangeTheSameSizeDoesNot)
{
    gif::TGIFImage image;
    int changes = 0;
    // The counter is read straight after the calls, so the signal has to arrive before the setter
    // returns.
    image.OnChange = [&] { ++changes; };
    image.SetScreenWidth(40);
    image.SetScreenHeight(8);
    EXPECT_EQ(changes, 2);
    image.SetScreenWidth(40);
    image.SetScreenHeight(8);
    EXPECT_EQ(changes, 2);
}

TEST(Image, AFrameBeyondTheScreenGrowsItWithWarnings)
{
    gif::TGIFImage image;
    WarningLog log(image);
    auto frame = FrameOf(image, 16, 8, {});  // screen 0 x 0 grows silently
    EXPECT_EQ(image.ScreenWidth(), 16);
    EXPECT_EQ(image.ScreenHeight(), 8);
    EXPECT_TRUE(log.texts.isEmpty());

    // 4 + 16 = 20 goes past the screen width of 16. The frame has not been appended yet, but
    // already affects the size of the image it was made for. Growing gives two warnings: one
    // naming the direction, one for the screen as a whole.
    frame->SetLeft(4);
    EXPECT_EQ(image.ScreenWidth(), 20);
    EXPECT_EQ(image.ScreenHeight(), 8);
    EXPECT_THAT(log.texts,
                ElementsAre("Image width too small for contained frames", "Image exceeds Logical Screen size"));

    log.texts.clear();
    // Resizing is checked like moving. The width of 20 already fits, so just the height is named
    // this time.
    frame->SetHeight(9);
    EXPECT_EQ(image.ScreenHeight(), 9);
    EXPECT_THAT(log.texts,
                ElementsAre("Image height too small for contained frames", "Image exceeds Logical Screen size"));
}

TEST(Image, AFrameGrowsTheScreenSilentlyWithoutAListener)
{
    gif::TGIFImage image;
    image.SetScreenWidth(8);
    image.SetScreenHeight(8);
    // Where the screen setters throw on a conflict, a frame that is too large widens the screen,
    // here from 8 x 8 to 12 x 10. Having nobody to receive the warnings must not stop it.
    image.AppendFrame(FrameOf(image, 12, 10, {}));
    EXPECT_EQ(image.ScreenWidth(), 12);
    EXPECT_EQ(image.ScreenHeight(), 10);
}

TEST(Image, AppendFrameCountsAndIndexesFramesInOrder)
{
    gif::TGIFImage image;
    int changes = 0;
    image.OnChange = [&] { ++changes; };
    surface::Bitmap black = FilledBitmap(4, 2, Black);
    surface::Bitmap white = FilledBitmap(4, 2, White);
    EXPECT_EQ(image.AppendFrame(black), 0);
    EXPECT_EQ(image.AppendFrame(white), 1);
    auto made = FrameOf(image, 4, 2, std::vector<uint8_t>(8, 7));
    // Kept from before the move, which leaves the unique pointer empty. The image must own this
    // very object, not a copy, for the address check below to hold.
    const gif::TGIFSubImage* madePointer = made.get();
    EXPECT_EQ(image.AppendFrame(std::move(made)), 2);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(image.FrameCount(), 3);
    EXPECT_FALSE(image.Empty());
    EXPECT_EQ(image.FrameAt(0).Data()[0], 0);
    // Bitmaps are reduced to indices with the default colour cube. Black is its first entry; 215
    // is 5 * 36 + 5 * 6 + 5, the last place in a cube of six levels per channel.
    EXPECT_EQ(image.FrameAt(1).Data()[0], 215);
    EXPECT_EQ(&image.FrameAt(2), madePointer);
    EXPECT_EQ(&image.FrameAt(2).Image(), &image);
    // A null frame is refused before it takes a place, so the count stays at 3.
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { image.AppendFrame(std::unique_ptr<gif::TGIFSubImage>()); }),
              "Object type not supported for operation");
    EXPECT_EQ(image.FrameCount(), 3);
}

// Frames appended together follow those before them in order, as one change; a missing frame
// refuses the whole batch.
TEST(Image, AppendFramesAddsTheBatchInOrderAsOneChange)
{
    gif::TGIFImage image;
    // Appended before the listener is set, so it does not count as a change but does occupy index
    // 0; the batch therefore starts at 1.
    image.AppendFrame(FrameOf(image, 1, 1, {0}));
    int changes = 0;
    image.OnChange = [&] { ++changes; };
    std::vector<std::unique_ptr<gif::TGIFSubImage>> batch;
    // Plain pointers for comparison only; ownership goes to the image with the batch.
    std::vector<const gif::TGIFSubImage*> made;
    for (uint8_t i = 1; i <= 3; ++i) {
        batch.push_back(FrameOf(image, 1, 1, {i}));
        made.push_back(batch.back().get());
    }
    image.AppendFrames(std::move(batch));
    // An empty batch changes nothing and must not signal, which is why the count of changes below
    // is still 1.
    image.AppendFrames({});
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(image.FrameCount(), 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(&image.FrameAt(i), made[size_t(i - 1)]) << "frame " << i;

    std::vector<std::unique_ptr<gif::TGIFSubImage>> withHole;
    // The valid frame comes before the hole. Appending one by one would have taken it in before
    // failing and left 5 frames; a count of 4 shows that the batch is accepted or refused as a
    // whole.
    withHole.push_back(FrameOf(image, 1, 1, {4}));
    withHole.emplace_back();
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { image.AppendFrames(std::move(withHole)); }),
              "Object type not supported for operation");
    EXPECT_EQ(image.FrameCount(), 4);
}

TEST(Image, PixelDepthAndColorResolutionTakeTheLargestMap)
{
    gif::TGIFImage image;
    for (int i = 0; i < 3; ++i)
        image.GlobalColorMap().Add({uint8_t(i), 0, 0});
    // Three entries need 2 bits, and the resolution is one less.
    EXPECT_EQ(image.PixelDepth(), 2);
    EXPECT_EQ(image.ColorResolution(), 1);
    auto frame = FrameOf(image, 1, 1, {0});
    // Nine entries are the fewest that need 4 bits, so the local map now outweighs the global one.
    for (int i = 0; i < 9; ++i)
        frame->ColorMap().Add({0, uint8_t(i), 0});
    image.AppendFrame(std::move(frame));
    // A last frame without colours of its own makes sure that the largest map counts, not the
    // latest.
    image.AppendFrame(FrameOf(image, 1, 1, {0}));
    EXPECT_EQ(image.PixelDepth(), 4);
    EXPECT_EQ(image.ColorResolution(), 3);
}

TEST(Image, ClearImageRemovesFramesColorsAndSize)
{
    gif::TGIFImage image;
    surface::Bitmap bitmap = FilledBitmap(8, 8, White);
    image.AppendFrame(bitmap);
    image.GlobalColorMap().Add(Red);
    image.ClearImage();
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.GlobalColorMap().Count(), 0);
    // With the size back at 0 x 0, the next frame sets the screen size again without warnings.
    EXPECT_EQ(image.ScreenWidth(), 0);
    EXPECT_EQ(image.ScreenHeight(), 0);
    EXPECT_EQ(image.PixelDepth(), 0);
}

TEST(Image, HeaderNeedsVersion89aForASortedMapOrAnAspectRatio)
{
    gif::TGIFImage image;
    image.GlobalColorMap().Add(Black);
    EXPECT_EQ(image.Header().RequiredVersion(), 1);
    image.GlobalColorMap().SetSorted(true);
    EXPECT_EQ(image.Header().RequiredVersion(), 2);
    // Takes the first reason away again, so that the 2 below can come from the aspect ratio alone.
    image.GlobalColorMap().SetSorted(false);
    image.Header().Descriptor().AspectRatio = 49;
    EXPECT_EQ(image.Header().RequiredVersion(), 2);
}

// ---- frames

TEST(Frame, NewFrameIsEmptyAtTheOrigin)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    EXPECT_TRUE(frame.Empty());
    EXPECT_EQ(frame.Descriptor().Separator, 0x2C);
    EXPECT_EQ(frame.Left(), 0);
    EXPECT_EQ(frame.Top(), 0);
    EXPECT_EQ(frame.Width(), 0);
    EXPECT_EQ(frame.Height(), 0);
    EXPECT_EQ(frame.DescriptorPacked(), 0);
    EXPECT_EQ(frame.Data(), nullptr);
    EXPECT_EQ(frame.DataSize(), 0u);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_FALSE(frame.Interlaced());
    EXPECT_EQ(frame.ControlExtension(), nullptr);
    EXPECT_EQ(frame.Extensions().Count(), 0);
    EXPECT_EQ(frame.RequiredVersion(), 1);
    // A frame without pixels has no picture and answers null here; reading a pixel or a line of it
    // throws instead.
    EXPECT_EQ(frame.GetBitmap(), nullptr);
}

TEST(Frame, ResizingReplacesThePixelsByZeros)
{
    gif::TGIFImage image;
    auto frame = FrameOf(image, 3, 2, {1, 2, 3, 4, 5, 6});
    frame->SetLeft(1);  // moving keeps the pixels
    EXPECT_THAT(IndicesOf(*frame), ElementsAre(1, 2, 3, 4, 5, 6));
    // Going from 3 x 2 to 2 x 2 does not crop to 1, 2, 4, 5: the pixels are replaced by four
    // zeros. Set the size first and write the pixels afterwards.
    frame->SetWidth(2);
    EXPECT_EQ(frame->DataSize(), 4u);
    EXPECT_THAT(IndicesOf(*frame), ElementsAre(0, 0, 0, 0));
    // One side of zero is enough to make the frame empty and release its pixels.
    frame->SetHeight(0);
    EXPECT_TRUE(frame->Empty());
    EXPECT_EQ(frame->Data(), nullptr);
}

TEST(Frame, PixelAccessChecksCoordinates)
{
    gif::TGIFImage image;
    auto frame = FrameOf(image, 3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(frame->Pixel(2, 1), 6);
    frame->SetPixel(0, 1, 9);
    EXPECT_EQ(frame->Scanline(1)[0], 9);
    EXPECT_EQ(frame->Scanline(1), frame->Data() + 3);
    // Each point is one step past a different edge, with the other coordinate valid, so every one
    // of the four limits is tested by itself.
    const struct {
        int x, y;
    } outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}};
    for (const auto& p : outside) {
        EXPECT_EQ(ErrorOf<gif::GIFException>([&] { frame->Pixel(p.x, p.y); }), "Invalid pixel coordinates")
            << p.x << "," << p.y;
        EXPECT_EQ(ErrorOf<gif::GIFException>([&] { frame->SetPixel(p.x, p.y, 0); }), "Invalid pixel coordinates")
            << p.x << "," << p.y;
    }
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { frame->Scanline(2); }), "Invalid pixel coordinates");

    gif::TGIFSubImage empty(image);
    // In an empty frame even (0, 0) is outside, but emptiness is reported first, under its own
    // message.
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { empty.Pixel(0, 0); }), "Image is empty");
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { empty.Scanline(0); }), "Image is empty");
}

TEST(Frame, ActiveColorMapIsLocalThenGlobalThenTheEmptyLocal)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    // With both maps empty the local one is returned, so callers get a reference to an existing
    // map and must check its count themselves.
    EXPECT_EQ(&frame.ActiveColorMap(), &frame.ColorMap());
    image.GlobalColorMap().Add(Red);
    EXPECT_EQ(&frame.ActiveColorMap(), &image.GlobalColorMap());
    frame.ColorMap().Add(Grey);
    EXPECT_EQ(&frame.ActiveColorMap(), &frame.ColorMap());
}

TEST(Frame, NeedsVersion89aForASortedLocalMapOrAnExtension)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    frame.ColorMap().Add(Red);
    frame.ColorMap().SetSorted(true);
    EXPECT_EQ(frame.RequiredVersion(), 2);
    // Back to 1 before the extension is added, so that the two reasons for 89a are told apart.
    frame.ColorMap().SetSorted(false);
    EXPECT_EQ(frame.RequiredVersion(), 1);
    frame.AddExtension(std::make_unique<gif::TGIFGraphicControlExtension>(frame));
    EXPECT_EQ(frame.RequiredVersion(), 2);
}

TEST(Frame, ClearFrameLeavesNothing)
{
    gif::TGIFImage image;
    surface::Bitmap bitmap = FilledBitmap(4, 4, White);
    gif::TGIFSubImage frame(image);
    frame.LoadFromBitmap(bitmap);
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    control->SetTransparentFlag(true);
    frame.AddExtension(std::move(control));
    ASSERT_TRUE(frame.HasBitmap());
    // The frame has pixels, colours, an extension and a cached picture at this point; each must
    // go, or the frame would still answer from old data.
    frame.ClearFrame();
    EXPECT_TRUE(frame.Empty());
    EXPECT_EQ(frame.Width(), 0);
    EXPECT_EQ(frame.Height(), 0);
    EXPECT_EQ(frame.Data(), nullptr);
    EXPECT_EQ(frame.ColorMap().Count(), 0);
    EXPECT_EQ(frame.Extensions().Count(), 0);
    EXPECT_EQ(frame.ControlExtension(), nullptr);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_FALSE(frame.HasBitmap());
    EXPECT_EQ(frame.GetBitmap(), nullptr);
}

// ---- pictures and palettes

TEST(Picture, IsBuiltFromThePixelsWithTheActiveColors)
{
    gif::TGIFImage image;
    image.GlobalColorMap().Add(Black);
    image.GlobalColorMap().Add(White);
    image.GlobalColorMap().Add(Red);
    // The indices read as Black, White, Red, White through the global map.
    auto frame = FrameOf(image, 2, 2, {0, 1, 2, 1});
    const surface::Bitmap* picture = frame->GetBitmap();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->PixelFormatOf(), surface::PixelFormat::Bits8);
    EXPECT_THAT(PixelsOf(*picture), ElementsAre(Black, White, Red, White));
    EXPECT_EQ(frame->GetBitmap(), picture);  // cached

    // Any local colour makes the local map the active one for the whole frame. Index 2 then has no
    // entry and turns black, although the global map holds Red there: there is no fallback per
    // entry.
    frame->ColorMap().Add(Grey);
    frame->ColorMap().Add(Red);
    frame->DropBitmap();
    EXPECT_FALSE(frame->HasBitmap());
    // Indices beyond the local map are black.
    EXPECT_THAT(PixelsOf(*frame->GetBitmap()), ElementsAre(Grey, Red, Black, Red));
}

TEST(Picture, DropThenGetGivesTheSameColors)
{
    gif::TGIFImage image;
    // The channel values are all multiples of 51, the spacing of six even levels from 0 to 255, so
    // reduction to the colour cube loses nothing and exact equality can be expected.
    const std::vector<Color> pixels = {Black, White, {51, 102, 153}, {255, 0, 204}, White, Black};
    surface::Bitmap bitmap = BitmapOf(3, 2, pixels);
    image.AppendFrame(bitmap);
    gif::TGIFSubImage& frame = image.FrameAt(0);
    const std::vector<Color> before = PixelsOf(*frame.GetBitmap());
    EXPECT_EQ(before, pixels);
    frame.DropBitmap();
    EXPECT_FALSE(frame.HasBitmap());
    EXPECT_EQ(PixelsOf(*frame.GetBitmap()), before);
}

TEST(Picture, AChangedLocalMapDropsThePictureOnlyWhenItHadAPaletteObject)
{
    gif::TGIFImage image;
    auto frame = FrameOf(image, 1, 1, {0});
    frame->ColorMap().Add(Red);
    ASSERT_NE(frame->GetBitmap(), nullptr);  // builds and keeps the local palette object
    frame->ColorMap().Add(White);
    EXPECT_FALSE(frame->HasBitmap());

    ASSERT_NE(frame->GetBitmap(), nullptr);
    // This takes the palette object away but leaves the picture. The following change of the map
    // then finds no palette to discard, and the picture stays cached.
    frame->DropPalette();
    frame->ColorMap().Add(Grey);
    EXPECT_TRUE(frame->HasBitmap());
}

TEST(Picture, PaletteOfAFrameWithoutLocalColorsIsTheImages)
{
    gif::TGIFImage image;
    image.GlobalColorMap().Add(Black);
    image.GlobalColorMap().Add(Grey);
    auto frame = FrameOf(image, 1, 1, {1});
    const auto palette = frame->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_THAT(palette->Entries(), ElementsAre(Black, Grey));
    // Compares the pointers: the frame shares the image's palette object and does not build an
    // equal one.
    EXPECT_EQ(palette, image.Palette());

    // A new global colour drops the cached global palette.
    image.GlobalColorMap().Add(Red);
    EXPECT_EQ(image.Palette()->Size(), 3);
}

TEST(Picture, ImagePaletteFallsBackToFrameZero)
{
    gif::TGIFImage image;
    auto frame = FrameOf(image, 1, 1, {0});
    // The global map stays empty, so the image has to take its palette from its first frame.
    frame->ColorMap().Add(Red);
    image.AppendFrame(std::move(frame));
    ASSERT_NE(image.Palette(), nullptr);
    EXPECT_THAT(image.Palette()->Entries(), ElementsAre(Red));
}

TEST(Picture, AnImageWithFramesButNoColorsHasNoPalette)
{
    gif::TGIFImage image;
    image.AppendFrame(FrameOf(image, 1, 1, {0}));
    // Having no colours is an error once there are frames; an image without frames answers null.
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { image.Palette(); }), "No global or local color table defined");
    EXPECT_EQ(ErrorOf<gif::GIFException>([&] { image.FrameAt(0).GetBitmap(); }),
              "No global or local color table defined");
    // The guard is released after the failure.
    image.GlobalColorMap().Add(White);
    EXPECT_THAT(PixelsOf(*image.FrameAt(0).GetBitmap()), ElementsAre(White));
}

TEST(Picture, ATransparentFrameGetsAMaskOfItsTransparentPixels)
{
    gif::TGIFImage image;
    for (const Color c : {Black, White, Red})
        image.GlobalColorMap().Add(c);
    // With index 2 transparent, the mask is white wherever a 2 stands: 0, 2, 1, 2, 2, 0 gives
    // black, white, black, white, white, black.
    auto frame = FrameOf(image, 3, 2, {0, 2, 1, 2, 2, 0});
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(*frame);
    control->SetTransparentColorIndex(2);
    control->SetTransparentFlag(true);
    frame->AddExtension(std::move(control));
    ASSERT_NE(frame->GetBitmap(), nullptr);
    ASSERT_NE(frame->Mask(), nullptr);
    EXPECT_EQ(frame->Mask()->PixelFormatOf(), surface::PixelFormat::Bits1);
    EXPECT_THAT(PixelsOf(*frame->Mask()), ElementsAre(Black, White, Black, White, White, Black));

    // The mask follows the transparent index and the pixels, like the picture it belongs to.
    frame->ControlExtension()->SetTransparentColorIndex(0);
    frame->GetBitmap();
    EXPECT_THAT(PixelsOf(*frame->Mask()), ElementsAre(White, Black, Black, Black, Black, White));
    // The second pixel goes from 2 to 0 and so becomes transparent. The picture is dropped by hand
    // before the mask is read again.
    frame->SetPixel(1, 0, 0);
    frame->DropBitmap();
    frame->GetBitmap();
    EXPECT_THAT(PixelsOf(*frame->Mask()), ElementsAre(White, White, Black, Black, Black, White));

    auto opaque = FrameOf(image, 1, 1, {0});
    opaque->GetBitmap();
    EXPECT_EQ(opaque->Mask(), nullptr);
}

TEST(Picture, GlobalColorChangeDropsTheImagesCachedPictureAndSignals)
{
    gif::TGIFImage image;
    image.GlobalColorMap().Add(Black);
    image.AppendFrame(FrameOf(image, 4, 2, {}));
    int changes = 0;
    image.OnChange = [&] { ++changes; };
    // The cached picture takes the size of the screen, 4 x 2, and a second call gives the same
    // object. Neither call counts as a change; drawing on it does.
    surface::Bitmap& cached = image.EnsureCachedBitmap();
    EXPECT_EQ(cached.Width(), 4);
    EXPECT_EQ(cached.Height(), 2);
    EXPECT_EQ(&image.EnsureCachedBitmap(), &cached);
    cached.FillRect({0, 0, 1, 1});  // the player drawing a frame
    EXPECT_EQ(changes, 1);
    // Discards the cached picture, so the reference taken above must not be used from here on.
    image.GlobalColorMap().Add(White);
    EXPECT_EQ(image.CachedBitmap(), nullptr);
    EXPECT_EQ(changes, 2);
}

// ---- players

class FakePainter : public gif::PainterBase {
public:
    // Joins the image's list and so becomes its draw painter. Nothing here leaves the list on
    // destruction: a test has to remove the player before it goes out of scope, unless the image
    // is destroyed first.
    FakePainter(gif::TGIFImage& image, bool background) : image_(&image), background_(background)
    {
        image.AddPainter(*this);
    }
    // Just counts. The player does not end by itself, so a test decides when, or whether, it
    // leaves.
    void RequestStop() override { ++stopRequests; }
    // Decides whether the image waits for this player when stopping, or only asks it to stop.
    bool IsBackground() const override { return background_; }
    // Called when the image goes away before the player; the null pointer is what a test can
    // observe.
    void ForgetImage() override { image_ = nullptr; }

    // Leaves the painter list the way a player ends: the end runs on the UI thread.
    void Leave()
    {
        uithread::SendToUiThread([this] {
            image_->RemovePainter(*this);
            endedOnUiThread = uithread::OnUiThread();
        });
    }

    gif::TGIFImage* image_;
    bool background_;
    // Atomic because the thread that stops the players writes it while the player's thread polls
    // it.
    std::atomic<int> stopRequests{0};
    std::atomic<bool> endedOnUiThread{false};
};

TEST(Players, StopWaitsForBackgroundPlayersServingTheirHandOvers)
{
    gif::TGIFImage image;
    image.GlobalColorMap().Add(Black);
    image.AppendFrame(FrameOf(image, 2, 2, {}));
    // Makes a cached picture, so that its absence at the end shows that stopping discarded it.
    image.EnsureCachedBitmap();
    FakePainter player(image, true);
    // The player ends only after it was asked to, and its end needs the UI thread.
    std::thread thread([&] {
        while (player.stopRequests == 0)
            std::this_thread::yield();
        player.Leave();
    });
    // The player's removal is handed to the UI thread, which is the one waiting here. If the wait
    // did not run such hand-overs, the player could never leave the list and both threads would
    // hang.
    image.StopPainters();
    thread.join();
    // At least one request, as the wait may ask again. Joining first ensures that the player's
    // thread is finished before its results are read.
    EXPECT_GE(player.stopRequests, 1);
    EXPECT_TRUE(player.endedOnUiThread);
    EXPECT_EQ(image.PainterCount(), 0);
    EXPECT_EQ(image.CachedBitmap(), nullptr);
}

TEST(Players, StopDoesNotWaitForPlayersWithoutThread)
{
    gif::TGIFImage image;
    FakePainter player(image, false);
    image.StopPainters();
    // Nothing would ever remove this player, so waiting for it would never end. It is asked once
    // and stays listed, and the test removes it.
    EXPECT_EQ(player.stopRequests, 1);
    EXPECT_EQ(image.PainterCount(), 1);
    image.RemovePainter(player);
}

TEST(Players, StopDrawPainterWaitsForItAlone)
{
    gif::TGIFImage image;
    FakePainter other(image, false);
    // Added last, and therefore the draw painter; the order of these two declarations matters.
    FakePainter player(image, true);
    ASSERT_EQ(image.DrawPainter(), &player);
    std::thread thread([&] {
        while (player.stopRequests == 0)
            std::this_thread::yield();
        player.Leave();
    });
    image.StopDrawPainter();
    thread.join();
    EXPECT_EQ(other.stopRequests, 0);
    // The other player is still listed, but it does not move up: once the draw painter leaves,
    // there is none until another is added.
    EXPECT_EQ(image.DrawPainter(), nullptr);
    EXPECT_EQ(image.PainterCount(), 1);
    EXPECT_TRUE(image.HasPainter(other));
    image.RemovePainter(other);
}

TEST(Players, AppendingAFrameAsksTheDrawPainterToStopWithoutWaiting)
{
    gif::TGIFImage image;
    FakePainter player(image, true);
    // The new frame and the new width lead to two requests in all. The player counts as a
    // background one and no thread would end it, so a wait in either call would hang the test.
    image.AppendFrame(FrameOf(image, 1, 1, {0}));
    image.SetScreenWidth(5);
    EXPECT_EQ(player.stopRequests, 2);
    EXPECT_EQ(image.PainterCount(), 1);
    image.RemovePainter(player);
}

TEST(Players, TheLastAddedIsTheDrawPainterUntilItIsRemoved)
{
    gif::TGIFImage image;
    FakePainter first(image, false);
    FakePainter second(image, false);
    EXPECT_EQ(image.DrawPainter(), &second);
    // Removing a player that is not the draw painter leaves the draw painter unchanged.
    image.RemovePainter(first);
    EXPECT_FALSE(image.HasPainter(first));
    EXPECT_TRUE(image.HasPainter(second));
    EXPECT_EQ(image.DrawPainter(), &second);
    image.RemovePainter(second);
    EXPECT_EQ(image.DrawPainter(), nullptr);
    EXPECT_EQ(image.PainterCount(), 0);
}

TEST(Players, DestroyingTheImageStopsItsPlayersAndMakesTheRestForgetIt)
{
    // Held by pointer so that the image can be destroyed while the player still exists.
    auto image = std::make_unique<gif::TGIFImage>();
    FakePainter inDraw(*image, false);
    // The player is not a background one, so destruction cannot wait for it to leave. It must be
    // told to forget the image, or it would keep a pointer to a destroyed object.
    image.reset();
    EXPECT_GE(inDraw.stopRequests, 1);
    EXPECT_EQ(inDraw.image_, nullptr);
}

TEST(Players, UnifyingColorMapsStopsThePlayersFirst)
{
    gif::TGIFImage image;
    FakePainter player(image, false);
    // The image has no frames or colours to unify, and the player is asked to stop all the same.
    image.UnifyColorMaps();
    EXPECT_EQ(player.stopRequests, 1);
    image.RemovePainter(player);
}

} // namespace

namespace {

TEST(Picture, AFrameCanBeGivenACopyOfAnotherFramesPicture)
{
    gif::TGIFImage image;
    surface::Bitmap bitmap = FilledBitmap(2, 1, Red);
    image.AppendFrame(bitmap);
    gif::TGIFSubImage& source = image.FrameAt(0);
    // Appending a bitmap already leaves the frame with a picture, without a call to GetBitmap.
    ASSERT_TRUE(source.HasBitmap());
    ASSERT_NE(source.CachedBitmap(), nullptr);

    gif::TGIFSubImage copy(image);
    EXPECT_EQ(copy.CachedBitmap(), nullptr);
    // The bitmap is copied, as the differing addresses show, while the palette object is shared
    // between both frames.
    copy.SetCachedBitmap(*source.CachedBitmap(), source.Palette());
    EXPECT_TRUE(copy.HasBitmap());
    EXPECT_NE(copy.CachedBitmap(), source.CachedBitmap());
    EXPECT_THAT(PixelsOf(*copy.CachedBitmap()), ElementsAre(Red, Red));
    EXPECT_EQ(copy.Palette(), source.Palette());
    source.DropBitmap();
    EXPECT_FALSE(source.HasBitmap());
    EXPECT_EQ(source.CachedBitmap(), nullptr);
    // The source has dropped its picture, and the copy was never given pixels, so the two Reds can
    // only come from the copy's own cached bitmap.
    EXPECT_THAT(PixelsOf(*copy.GetBitmap()), ElementsAre(Red, Red));
}

} // namespace
