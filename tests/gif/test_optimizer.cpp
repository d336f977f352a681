/*
 * Checks how ListSort orders a list and how an image's frames are moved from their own colour maps
 * onto one shared global map. A typical test appends frames to a TGIFImage, either through
 * AppendRow from plain colours or through FrameOf with chosen indices, calls UnifyColorMaps, then
 * compares the global map's entries and the frames' rewritten pixels. The expected maps list
 * colours by their total use over the frames, and equal totals come out as the unstable ListSort
 * leaves them, so many expectations depend on that sort's exact steps. Some tests drive
 * TColorMapOptimizer or THistogram directly to look at the counts in between.
 */
#include "support_model.h"

#include "gif/color/ColorMapOptimizer.h"
#include "gif/ListSort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <span>

using surface::Black;
using surface::Color;
using surface::White;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr Color Grey102{102, 102, 102};
constexpr Color Grey204{204, 204, 204};

// Appends a frame converted from a width x 1 bitmap of the given colours.
void AppendRow(gif::TGIFImage& image, const std::vector<Color>& pixels)
{
    // The conversion picks the indices, not the order of the colours in the row: the tests below
    // find black at 0, Grey102 at 86 and white at 215 in a frame made here.
    surface::Bitmap bitmap = BitmapOf(int(pixels.size()), 1, pixels);
    image.AppendFrame(bitmap);
}

// Expands runs into single pixels, in the order given: {{Black, 5}, {White, 2}} becomes seven
// pixels, black at 0 to 4 and white at 5 and 6.
std::vector<Color> Repeat(std::initializer_list<std::pair<Color, int>> runs)
{
    std::vector<Color> pixels;
    for (const auto& [color, n] : runs)
        pixels.insert(pixels.end(), size_t(n), color);
    return pixels;
}

// The state each unified image must be in: the global map is marked as sorted, and the frames hold
// no colours of their own, so their indices can only refer to the global map.
void ExpectOnlyTheGlobalMapHasColors(const gif::TGIFImage& image)
{
    EXPECT_TRUE(image.GlobalColorMap().Sorted());
    for (int i = 0; i < image.FrameCount(); ++i)
        EXPECT_EQ(image.FrameAt(i).ColorMap().Count(), 0) << "frame " << i;
}

// Pins down that the sort is not stable. Replacing it with a stable one would fail here, and would
// also change the order of equally used colours in the global maps expected below.
TEST(ListSort, TwoEqualElementsExchangePlaces)
{
    std::vector<std::pair<int, char>> list = {{5, 'a'}, {5, 'b'}};
    gif::ListSort(list, [](const auto& x, const auto& y) { return x.first > y.first; });
    EXPECT_THAT(list, ElementsAre(std::pair{5, 'b'}, std::pair{5, 'a'}));
}

TEST(ListSort, SortsDescendingAndLeavesShortListsAlone)
{
    const auto before = [](int a, int b) { return a > b; };
    std::vector<int> list = {3, 9, 1, 9, 4, 0, 7, 7, 2, 8, 5, 6};
    gif::ListSort(list, before);
    EXPECT_THAT(list, ElementsAre(9, 9, 8, 7, 7, 6, 5, 4, 3, 2, 1, 0));
    std::vector<int> one = {1};
    gif::ListSort(one, before);
    EXPECT_THAT(one, ElementsAre(1));
    std::vector<int> none;
    gif::ListSort(none, before);
    EXPECT_THAT(none, IsEmpty());
}

// The tied elements b, c and e come out as c, e, b while a and d keep their order, so neither a
// stable sort nor a plain reversal of ties gives this result.
TEST(ListSort, TiesComeOutInTheProceduresOwnOrder)
{
    // Followed by hand through the partitions: pivot c, then [e, c], then pivot d, then [b, a].
    std::vector<std::pair<int, char>> list = {{1, 'a'}, {2, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}};
    gif::ListSort(list, [](const auto& x, const auto& y) { return x.first > y.first; });
    EXPECT_THAT(list, ElementsAre(std::pair{2, 'c'}, std::pair{2, 'e'}, std::pair{2, 'b'}, std::pair{1, 'a'},
                                  std::pair{1, 'd'}));
}

// Black totals 5 + 2 = 7 and white 2 + 4 = 6. The second frame starts with white, yet its white
// pixels get index 1, because the numbering follows the totals and not the first appearance. Two
// entries fit in one bit per pixel.
TEST(UnifyColorMaps, MoreBlackThanWhiteGivesBlackThenWhite)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Black, 5}, {White, 2}}));
    AppendRow(image, Repeat({{White, 4}, {Black, 2}}));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(0, 0, 0, 0, 0, 1, 1));
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), ElementsAre(1, 1, 1, 1, 0, 0));
    EXPECT_EQ(image.PixelDepth(), 1);
    EXPECT_EQ(image.ColorResolution(), 0);
    ExpectOnlyTheGlobalMapHasColors(image);
}

// A frame counted as it was loaded and written afterwards is counted again as it is now.
TEST(UnifyColorMaps, WrittenFramesAreCountedAsTheyAreNotAsTheyWereLoaded)
{
    const Color pair[] = {Black, White};
    const uint8_t indices[] = {0, 0, 0, 1};
    const surface::Bitmap bitmap = surface::Bitmap::Indexed8(4, 1, std::span(pair), indices, 4);
    gif::TGIFImage image;
    image.AppendFrame(bitmap, {0, 0, 4, 1});
    image.AppendFrame(bitmap, {0, 0, 4, 1});
    // Both frames were loaded with three black pixels and one white. Counts kept from loading
    // would give black 6 and white 2 and put black first; after these writes the second frame is
    // all white and the order must turn round.
    image.FrameAt(1).SetPixel(0, 0, 1);
    image.FrameAt(1).SetPixel(1, 0, 1);
    image.FrameAt(1).SetPixel(2, 0, 1);
    image.UnifyColorMaps();  // black 3 + 0, white 1 + 4
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(White, Black));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(1, 1, 1, 0));
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), ElementsAre(0, 0, 0, 0));
}

// A large picture's frames, counted as they were loaded, are summed up on two threads: the
// totals and the frames' order are the same as one by one.
TEST(UnifyColorMaps, ALargePictureCountedOnTwoThreadsTotalsEveryFrameInOrder)
{
    const Color pair[] = {Black, White};
    const std::vector<uint8_t> zeros(80 * 50, 0), ones(80 * 50, 1);
    const surface::Bitmap black = surface::Bitmap::Indexed8(80, 50, std::span(pair), zeros.data(), 80);
    const surface::Bitmap white = surface::Bitmap::Indexed8(80, 50, std::span(pair), ones.data(), 80);
    gif::TGIFImage image;
    // Even frames are white, so there are 151 white and 150 black frames of 4000 pixels each. The
    // narrow lead is deliberate in its effect: losing one white frame or counting one black frame
    // twice makes a tie, and a tie of these two colours puts black first, which the check of the
    // global map would show.
    for (int i = 0; i < 301; ++i)  // 1.2 million pixels, one white frame more than black ones
        image.AppendFrame(i % 2 ? black : white, {0, 0, 80, 50});
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(White, Black));
    for (int i = 0; i < image.FrameCount(); ++i) {
        const std::vector<uint8_t> indices = IndicesOf(image.FrameAt(i));
        // White is entry 0 and black entry 1 after the run, the reverse of the pair the frames
        // were loaded with, so the pixels of every frame have to be rewritten.
        ASSERT_THAT(indices, Each(i % 2 ? 1 : 0)) << "frame " << i;
        EXPECT_EQ(image.FrameAt(i).ColorMap().Count(), 0);
    }
}

// Frames cut from one picture in two colours share its map and count their pixels as they are
// loaded: the totals over all frames order the colours, ties as the list sort leaves them.
TEST(UnifyColorMaps, FramesSharingOnePairAreOrderedByTheirTotals)
{
    // One picture in two colours, its frames and the expected result. The pair may list either
    // colour first, so an index in `frames` means a different colour from case to case, while
    // `indices` refers to `colors`. In "white listed first" the frames {1, 1, 0} and {1} hold
    // three black pixels and one white, which gives the map black, white and the pixels {0, 0, 1}
    // and {0}.
    struct Case {
        const char* name;
        std::array<Color, 2> pair;
        std::vector<std::vector<uint8_t>> frames;  // indices into the pair
        std::vector<Color> colors;                 // the global map
        std::vector<std::vector<uint8_t>> indices; // the frames' pixels afterwards
    };
    const Case cases[] = {
        {"more black", {Black, White}, {{0, 0, 1}, {0, 0, 1}}, {Black, White}, {{0, 0, 1}, {0, 0, 1}}},
        {"more white", {Black, White}, {{1, 1, 0}, {1, 0, 1}}, {White, Black}, {{0, 0, 1}, {0, 1, 0}}},
        {"only white", {Black, White}, {{1, 1}, {1}}, {White}, {{0, 0}, {0}}},
        {"only black", {Black, White}, {{0}, {0, 0}}, {Black}, {{0}, {0, 0}}},
        {"white listed first", {White, Black}, {{1, 1, 0}, {1}}, {Black, White}, {{0, 0, 1}, {0}}},
        {"tie over two frames", {Black, White}, {{1, 1, 0}, {0}}, {Black, White}, {{1, 1, 0}, {0}}},
        {"tie, white listed first", {White, Black}, {{0, 1}, {1, 0}}, {Black, White}, {{1, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gif::TGIFImage image;
        for (const std::vector<uint8_t>& frame : c.frames) {
            // The frames of a case may differ in width, so each gets a one-row bitmap of its own,
            // whose row length equals its width.
            const int width = int(frame.size());
            const surface::Bitmap bitmap = surface::Bitmap::Indexed8(width, 1, std::span(c.pair), frame.data(), width);
            image.AppendFrame(bitmap, {0, 0, width, 1});
        }
        image.UnifyColorMaps();
        EXPECT_EQ(EntriesOf(image.GlobalColorMap()), c.colors);
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(IndicesOf(image.FrameAt(int(i))), c.indices[i]) << "frame " << i;
        ExpectOnlyTheGlobalMapHasColors(image);
    }
}

TEST(UnifyColorMaps, MoreWhiteThanBlackPutsWhiteFirst)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Black, 2}, {White, 3}}));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(White, Black));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(1, 1, 0, 0, 0));
}

// White is never used, so it gets no entry, yet the depth stays at one bit: a single colour does
// not bring it down to zero.
TEST(UnifyColorMaps, AllBlackGivesOneEntry)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Black, 6}}));
    AppendRow(image, Repeat({{Black, 3}}));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), Each(0));
    EXPECT_EQ(image.PixelDepth(), 1);
}

// Black totals 6, white 2 and Grey102 1. The third entry no longer fits in one bit, and the grey
// pixel of the second frame takes index 2.
TEST(UnifyColorMaps, ThreeColorsNeedTwoBits)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Black, 3}, {White, 2}}));
    AppendRow(image, Repeat({{Black, 3}, {Grey102, 1}}));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White, Grey102));
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), ElementsAre(0, 0, 0, 2));
    EXPECT_EQ(image.PixelDepth(), 2);
}

// White comes first in the row, but with three pixels each the order is decided by the sort and
// not by which colour appears first.
TEST(UnifyColorMaps, EqualBlackAndWhiteGiveBlackZeroWhiteOne)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{White, 3}, {Black, 3}}));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(1, 1, 1, 0, 0, 0));
}

// The two greys tie at five pixels. Grey102 ends up before Grey204 although Grey204 starts the
// row, so the expected order rests on the sort's handling of ties.
TEST(UnifyColorMaps, MostUsedFirstAndTiesByTheSort)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Grey204, 5}, {Black, 100}, {Grey102, 5}, {White, 20}}));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White, Grey102, Grey204));
    EXPECT_EQ(image.PixelDepth(), 2);
    // One pixel is taken from the start of each run: the runs of 5, 100, 5 and 20 pixels begin at
    // 0, 5, 105 and 110.
    const std::vector<uint8_t> indices = IndicesOf(image.FrameAt(0));
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[5], 0);
    EXPECT_EQ(indices[105], 2);
    EXPECT_EQ(indices[110], 1);
}

// Black totals 1 + 1 + 10 = 12 against 4 white. Ordering by the first frame alone, or by how many
// frames prefer a colour, would put white first.
TEST(UnifyColorMaps, CountsAreTotalledOverAllFrames)
{
    // Each frame alone has more white, all of them together more black.
    gif::TGIFImage image;
    AppendRow(image, Repeat({{White, 2}, {Black, 1}}));
    AppendRow(image, Repeat({{White, 2}, {Black, 1}}));
    AppendRow(image, Repeat({{Black, 10}}));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(1, 1, 0));
}

// With nothing to count the run still has to finish cleanly: the global map stays empty but is
// marked as sorted, and the depth is 0 and not the one bit that a single colour gets.
TEST(UnifyColorMaps, NoFramesLeavesEveryMapEmpty)
{
    gif::TGIFImage image;
    image.UnifyColorMaps();
    EXPECT_EQ(image.GlobalColorMap().Count(), 0);
    EXPECT_TRUE(image.GlobalColorMap().Sorted());
    EXPECT_EQ(image.PixelDepth(), 0);

    image.AppendFrame(std::make_unique<gif::TGIFSubImage>(image));  // an empty frame counts nothing
    image.UnifyColorMaps();
    EXPECT_EQ(image.GlobalColorMap().Count(), 0);
    EXPECT_EQ(image.PixelDepth(), 0);
}

// Unifying again has to work on frames that already use the global map. White totals 2 + 4 = 6 and
// overtakes black with 3, so the map is reordered and the pixels of the first frame are renumbered
// although its colours do not change.
TEST(UnifyColorMaps, SecondRunKeepsTheColorsAndOrdersThemByCountAgain)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Black, 3}, {White, 2}, {Grey102, 1}}));
    image.UnifyColorMaps();
    ASSERT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White, Grey102));

    // White becomes the most used colour.
    image.AppendFrame(FrameOf(image, 4, 1, {1, 1, 1, 1}));
    // Running the optimiser directly instead of through UnifyColorMaps leaves its histograms at
    // hand after the run. Neither frame has a map of its own, so both are counted in one
    // histogram.
    gif::TColorMapOptimizer optimizer(image);
    optimizer.Optimize();
    ASSERT_EQ(optimizer.Histograms().size(), 1u);
    // Compares addresses, not contents: the histogram has to refer to the image's own global map
    // and not to a copy.
    EXPECT_EQ(&optimizer.Histograms()[0]->ColorMap(), &image.GlobalColorMap());
    EXPECT_EQ(optimizer.Histograms()[0]->Frames().size(), 2u);
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(White, Black, Grey102));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(1, 1, 1, 0, 0, 2));
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), ElementsAre(0, 0, 0, 0));
    ExpectOnlyTheGlobalMapHasColors(image);
}

// Frames on the global map and frames with a local map end up on one map, and a colour found in
// both, here white, gets a single entry with the added count.
TEST(UnifyColorMaps, GlobalAndLocalFramesAreMerged)
{
    gif::TGIFImage image;
    image.GlobalColorMap().Add(White);
    image.GlobalColorMap().Add(Black);
    image.AppendFrame(FrameOf(image, 3, 1, {1, 1, 0}));   // global: black, black, white
    auto local = FrameOf(image, 3, 1, {0, 1, 1});
    local->ColorMap().Add(White);
    local->ColorMap().Add(Grey102);
    image.AppendFrame(std::move(local));  // local: white, grey, grey
    gif::TColorMapOptimizer optimizer(image);
    optimizer.Optimize();
    ASSERT_EQ(optimizer.Histograms().size(), 2u);
    EXPECT_EQ(&optimizer.Histograms()[0]->ColorMap(), &image.GlobalColorMap());
    // White 2, black 2, grey 2: the colour sort gives white, white, grey, black; merging the whites
    // and sorting by count then gives grey, black, white.
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Grey102, Black, White));
    // Index 1 meant black in the first frame and grey in the second, so it becomes 1 in one and 0
    // in the other. The frames therefore need a separate translation for each source map.
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(1, 1, 2));
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), ElementsAre(2, 0, 0));
    ExpectOnlyTheGlobalMapHasColors(image);
}

TEST(UnifyColorMaps, PixelOutsideItsMapIsSetToZeroWithAWarning)
{
    gif::TGIFImage image;
    // Has to exist before the run, since the warning is raised while the colours are unified. The
    // exact match on its texts below also shows that the one stray pixel gives one message.
    WarningLog log(image);
    // The map gets two entries, so the valid indices are 0 and 1 and the pixel with 5 points past
    // its end.
    auto frame = FrameOf(image, 4, 1, {1, 5, 0, 1});
    frame->ColorMap().Add(Black);
    frame->ColorMap().Add(White);
    image.AppendFrame(std::move(frame));
    image.UnifyColorMaps();
    EXPECT_THAT(log.texts, ElementsAre("Color not in color table"));
    // Black counted twice (the stray pixel on entry 0), white twice: a tie, black first.
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(1, 0, 0, 1));
}

// No pixel has the transparent index 100, since the black and white pixels sit at 0 and 215. The
// flag is then dropped, the index goes back to 0, and the global map gets no additional entry for
// transparency.
TEST(UnifyColorMaps, TransparentFlagWithoutItsIndexIsCleared)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Black, 3}, {White, 1}}));
    gif::TGIFSubImage& frame = image.FrameAt(0);
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    control->SetTransparentColorIndex(100);
    control->SetTransparentFlag(true);
    frame.AddExtension(std::move(control));
    ASSERT_TRUE(frame.Transparent());
    image.UnifyColorMaps();
    EXPECT_FALSE(frame.ControlExtension()->TransparentFlag());
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(frame.ControlExtension()->TransparentColorIndex(), 0);
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White));
}

// The transparent grey is used twice and black once, yet the transparent entry stands last: it
// takes no part in the order by count. Its own colour is replaced by black. The two black entries
// must not be merged, or the opaque black pixel, now index 1, would turn transparent along with
// the pixels at index 2.
TEST(UnifyColorMaps, UsedTransparentIndexGetsABlackEntryAfterTheColors)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{White, 3}, {Grey102, 2}, {Black, 1}}));
    gif::TGIFSubImage& frame = image.FrameAt(0);
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    control->SetTransparentColorIndex(86);  // the grey
    control->SetTransparentFlag(true);
    frame.AddExtension(std::move(control));
    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(White, Black, Black));
    EXPECT_THAT(IndicesOf(frame), ElementsAre(0, 0, 0, 2, 2, 1));
    EXPECT_TRUE(frame.Transparent());
    EXPECT_EQ(frame.ControlExtension()->TransparentColorIndex(), 2);
}

// Black totals 3 + 2 = 5 and white 1 + 1 = 2, so indices 0 and 1 already have their final numbers
// and the second frame's pixels stay as they are. Grey102 is unused and dropped, which moves the
// transparent index from 3 to 2. The pixel and the control extension have to change together, or
// the pixel would stop being transparent.
TEST(UnifyColorMaps, IndicesThatKeepTheirNumbersStayAndAMovedTransparentIndexIsRewritten)
{
    gif::TGIFImage image;
    auto transparent = FrameOf(image, 5, 1, {0, 0, 0, 1, 3});
    for (const Color c : {Black, White, Grey102, Grey204})
        transparent->ColorMap().Add(c);
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(*transparent);
    control->SetTransparentColorIndex(3);
    control->SetTransparentFlag(true);
    transparent->AddExtension(std::move(control));
    image.AppendFrame(std::move(transparent));
    auto plain = FrameOf(image, 3, 1, {0, 1, 0});
    plain->ColorMap().Add(Black);
    plain->ColorMap().Add(White);
    image.AppendFrame(std::move(plain));

    image.UnifyColorMaps();
    EXPECT_THAT(EntriesOf(image.GlobalColorMap()), ElementsAre(Black, White, Black));
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(0, 0, 0, 1, 2));
    EXPECT_EQ(image.FrameAt(0).ControlExtension()->TransparentColorIndex(), 2);
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), ElementsAre(0, 1, 0));
}

TEST(UnifyColorMaps, MoreThan256ColorsMapTheRestToTheNearestKeptOne)
{
    // 257 colours in use: (k, 0, 0) for k = 1..255 once each but (255, 0, 0) twice, then
    // (0, 0, 255) twice and (7, 7, 7) once.
    gif::TGIFImage image;
    std::vector<Color> used;
    auto first = FrameOf(image, 256, 1, {});
    for (int k = 0; k < 256; ++k) {
        first->ColorMap().Add({uint8_t(k), 0, 0});
        first->SetPixel(k, 0, uint8_t(k));
    }
    // Entry 0, black, loses its only pixel here and (255, 0, 0) gains a second one. That leaves
    // 255 colours in use in this frame, and the second frame's two make 257, one more than a map
    // can hold.
    first->SetPixel(0, 0, 255);
    auto second = FrameOf(image, 3, 1, {0, 0, 1});
    second->ColorMap().Add({0, 0, 255});
    second->ColorMap().Add({7, 7, 7});
    image.AppendFrame(std::move(first));
    image.AppendFrame(std::move(second));
    image.UnifyColorMaps();

    // Which of the colours used once is left out depends on how the sort treats the ties, so the
    // test reads it off the result instead of naming it.
    const std::vector<Color> global = EntriesOf(image.GlobalColorMap());
    ASSERT_EQ(global.size(), 256u);
    EXPECT_EQ(image.PixelDepth(), 8);
    // The two colours used twice come first.
    EXPECT_THAT((std::vector<Color>{global[0], global[1]}),
                testing::UnorderedElementsAre(Color{255, 0, 0}, Color{0, 0, 255}));

    // The one colour left out: its pixel shows the first kept colour with the smallest
    // |dr + dg + db|; every other pixel keeps its colour.
    std::vector<Color> before;
    for (int k = 0; k < 256; ++k)
        before.push_back({uint8_t(k == 0 ? 255 : k), 0, 0});
    // Starts at the second pixel because pixel 0 repeats the colour of pixel 255. From there each
    // pixel has a colour of its own, so the position found is also the x of the affected pixel.
    const auto missing = std::find_if(before.begin() + 1, before.end(), [&](Color c) {
        return std::find(global.begin(), global.end(), c) == global.end();
    });
    const bool greyMissing = std::find(global.begin(), global.end(), Color{7, 7, 7}) == global.end();
    ASSERT_NE(missing != before.end(), greyMissing) << "exactly one colour is left out";
    const Color lost = greyMissing ? Color{7, 7, 7} : *missing;
    // 765 is 3 * 255, the largest distance this measure can give. The differences are added with
    // their signs before the absolute value is taken, so they can cancel out: (7, 7, 7) and (21,
    // 0, 0) have distance |-14 + 7 + 7| = 0. The strict comparison below keeps the first of
    // several equally near entries.
    int best = 765, expected = 0;
    for (int k = 0; k < 256; ++k) {
        const int d = std::abs((lost.r - global[size_t(k)].r) + (lost.g - global[size_t(k)].g) +
                               (lost.b - global[size_t(k)].b));
        if (d < best) {
            best = d;
            expected = k;
        }
    }
    const gif::TGIFSubImage& frame = image.FrameAt(greyMissing ? 1 : 0);
    const int x = greyMissing ? 2 : int(missing - before.begin());
    EXPECT_EQ(frame.Data()[x], expected) << "left out: " << lost;
    for (int k = 0; k < 256; ++k) {
        // Only the pixel of the lost colour may change. When the grey is the one left out, x
        // refers to the second frame, and every pixel of the first one has to be checked.
        if (k != x || greyMissing) {
            EXPECT_EQ(global[image.FrameAt(0).Data()[k]], before[size_t(k)]) << "pixel " << k;
        }
    }
}

// The first check shows that a converted frame holds a picture. Renumbering the pixels discards
// it, and GetBitmap has to build an equal one from the new indices and the global map. HasBitmap
// must be asked before GetBitmap, which brings the picture back.
TEST(UnifyColorMaps, FramesLoseTheirPicturesAndRebuildThemWithTheSameColors)
{
    gif::TGIFImage image;
    const std::vector<Color> pixels = Repeat({{Black, 4}, {White, 2}, {Grey204, 1}});
    AppendRow(image, pixels);
    ASSERT_TRUE(image.FrameAt(0).HasBitmap());
    image.UnifyColorMaps();
    EXPECT_FALSE(image.FrameAt(0).HasBitmap());
    EXPECT_EQ(PixelsOf(*image.FrameAt(0).GetBitmap()), pixels);
}

TEST(UnifyColorMaps, WideFramesKeepTheirColorsWhateverColorsTheFramesBeforeThemHeld)
{
    // Frames wide enough for the block-wise counting, each with colours the one before did not
    // have, and one with more colours than the counting expects.
    const std::vector<Color> palette = {Black,           White,           Grey102,         Grey204,
                                        {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {51, 51, 51},
                                        {153, 153, 153}, {255, 255, 0},   {0, 255, 255}};
    // Each list names the palette entries a frame may use. The sequence repeats a set, adds a
    // colour, jumps to eleven colours, shrinks again, moves to a single colour not in the frame
    // before, and returns to the first pair.
    const std::vector<std::vector<int>> framesUse = {{0, 1}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                                     {0, 1, 2}, {3}, {0, 1}};
    gif::TGIFImage image;
    std::vector<std::vector<Color>> shown;
    std::map<uint32_t, int> totals;
    uint32_t seed = 1;
    for (const auto& use : framesUse) {
        std::vector<Color> pixels(83);  // five blocks of 16 and a tail
        for (Color& c : pixels) {
            // A generator with a fixed start, so each run sees the same pixels. The multiplication
            // is meant to wrap, which is well defined for unsigned numbers.
            seed = seed * 1103515245 + 12345;
            // The frame's first colour half of the time, any of its colours otherwise.
            const size_t pick = (seed >> 30 & 1) != 0 ? 0 : size_t(seed >> 16) % use.size();
            c = palette[size_t(use[pick])];
            // Counts the colours independently of the library, under a key with red in the high
            // byte: Grey102 is stored as 0x666666.
            ++totals[uint32_t(c.r) << 16 | c.g << 8 | c.b];
        }
        AppendRow(image, pixels);
        shown.push_back(pixels);
    }
    image.UnifyColorMaps();
    for (int i = 0; i < image.FrameCount(); ++i)
        EXPECT_EQ(PixelsOf(*image.FrameAt(i).GetBitmap()), shown[size_t(i)]) << "frame " << i;
    const std::vector<Color> global = EntriesOf(image.GlobalColorMap());
    // Compares with the colours really drawn, not with the palette size. It has to come before the
    // loop below, where looking up an unknown colour would add it to totals with a count of zero.
    ASSERT_EQ(global.size(), totals.size());
    for (size_t k = 1; k < global.size(); ++k) {
        const auto total = [&](Color c) { return totals[uint32_t(c.r) << 16 | c.g << 8 | c.b]; };
        // Equal totals are allowed, since this test leaves the order of ties open.
        EXPECT_GE(total(global[k - 1]), total(global[k])) << "entry " << k;
    }
}

TEST(UnifyColorMaps, HistogramDropsUnusedColorsMostUsedFirst)
{
    gif::TGIFImage image;
    AppendRow(image, Repeat({{Grey102, 1}, {White, 4}, {Black, 2}}));
    gif::THistogram histogram(image.FrameAt(0).ColorMap());
    EXPECT_EQ(histogram.Count(), 256);
    EXPECT_FALSE(histogram.CountFrame(image.FrameAt(0)));
    // Needs the counts from CountFrame: entries with a count of zero are removed, so 256 entries
    // shrink to the three in use, ordered 4, 2, 1.
    histogram.DropUnused();
    ASSERT_EQ(histogram.Count(), 3);
    const auto& entries = histogram.Entries();
    EXPECT_EQ(entries[0].SourceIndex, 215);
    EXPECT_EQ(entries[0].Count, 4);
    EXPECT_EQ(entries[1].SourceIndex, 0);
    EXPECT_EQ(entries[2].Color, Grey102);
    // Dropping and sorting does not renumber yet: the grey stands at position 2, but its NewIndex
    // is still 256, outside the range of a pixel index.
    EXPECT_EQ(entries[2].NewIndex, 256);
}

TEST(UnifyColorMaps, HistogramKeepsTheSortsOrderForEqualCounts)
{
    // Indices 3, 1, 2 used once each: the quicksort of all 256 entries by count decides.
    gif::TGIFImage image;
    auto frame = FrameOf(image, 3, 1, {3, 1, 2});
    // All entries have the same colour, so only the counts can order them. Three entries remaining
    // at the end also shows that a histogram does not merge equal colours.
    std::vector<Color> colors(256, Black);
    frame->ColorMap().ImportTriples(colors.data(), 256);
    gif::THistogram histogram(frame->ColorMap());
    histogram.CountFrame(*frame);
    histogram.DropUnused();

    // The entries with a count of zero have to be included, because they take part in the
    // partitions and so affect how the three ties come out. Sorting only the three used ones could
    // give another order.
    std::vector<std::pair<int, int>> reference;  // (count, index) of every entry, sorted alike
    for (int i = 0; i < 256; ++i)
        reference.push_back({i >= 1 && i <= 3 ? 1 : 0, i});
    gif::ListSort(reference, [](const auto& a, const auto& b) { return a.first > b.first; });
    ASSERT_EQ(histogram.Count(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(histogram.Entries()[size_t(k)].SourceIndex, reference[size_t(k)].second);
}

} // namespace
