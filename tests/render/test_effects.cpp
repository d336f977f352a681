/*
 * Runs AppendEffectFrames on states built by hand, without reading a message line, and compares
 * each effect's frames and delays with pictures worked out separately. Rotate takes its frames
 * from the strip; the other effects draw pieces, and wipes and rolls start from the picture in
 * frame. A test sets up the strip or the starting picture, calls Run, and reads the frames back
 * from the image. Tables of wipes and rolls give the expected position after k frames, from which
 * the expected rows are composed.
 */
#include "render/Effects.h"
#include "render/Stamp.h"
#include "render/support_frames.h"
#include "render/support_print.h"

#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace render {
namespace {

using namespace render_test;

std::vector<Rows> AllFrames(gif::TGIFImage& image)
{
    std::vector<Rows> frames;
    for (int i = 0; i < image.FrameCount(); ++i)
        frames.push_back(FramePicture(image, i));
    return frames;
}

std::vector<int> Repeat(int value, int count)
{
    return std::vector<int>(size_t(count), value);
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// W = 32, H = 8 and delay 5 unless a test says otherwise; pieces are drawn in the test font.
class EffectsTest : public testing::Test {
protected:
    void SetUp() override { SetSign(32, 8); }

    void SetSign(int width, int height)
    {
        w = width;
        h = height;
        image.SetScreenWidth(w);
        image.SetScreenHeight(h);
        // This is a new bitmap, so its brush has to be set before the fill. The image's frames are
        // left alone; Reset clears those.
        frame = surface::Bitmap(w, h);
        frame.SetBrushColor(surface::Black);
        frame.FillRect({0, 0, w, h});
        strip.SetFont(TestFont());
        strip.SetBrushColor(surface::Black);
        MakeStrip(QString());
    }

    void Reset()
    {
        // Cases in a loop share the fixture, so both the frames and the picture left by the last
        // case have to go.
        image.ClearImage();
        SetSign(w, h);
    }

    // The text strip of a message: margins of W on both sides of the text.
    void MakeStrip(const QString& text)
    {
        // With margins as wide as the sign, the first window of a scroll lies wholly before the
        // text and one starting at the text's width + W wholly behind it.
        strip.SetSize(TextWidth(text) + 2 * w, h);
        strip.FillRect({0, 0, strip.Width(), strip.Height()});
        strip.TextOut(w, y, text);
    }

    // A starting picture that shows any shift: every third column lit in rows 0-3, the left
    // half of row 7 lit.
    Rows MakeStartingPicture()
    {
        frame.SetBrushColor(surface::White);
        // Neither 1 nor 8 is a multiple of three, so a sideways step of either size changes the
        // pattern.
        for (int x = 0; x < w; x += 3)
            frame.FillRect({x, 0, x + 1, 4});
        frame.FillRect({0, 7, w / 2, 8});
        // Back to the black brush that SetSign leaves.
        frame.SetBrushColor(surface::Black);
        return PictureOf(frame);
    }

    // Takes y, strip and frame from the fixture, so a test changes them before the call. A step of
    // 8 also turns on shift8, which puts pieces at the left edge.
    EffectState State(int effect, std::vector<QString> pieces, int step = 1)
    {
        return EffectState{.image = image,
                           .effect = effect,
                           .strip = strip,
                           .frame = frame,
                           .frameRect = {0, 0, w, h},
                           .source = {0, 0, w, h},
                           .pieces = std::move(pieces),
                           .y = y,
                           .step = step,
                           .shift8 = step == 8,
                           .delay = 5};
    }

    void Run(int effect, std::vector<QString> pieces, int step = 1)
    {
        EffectState state = State(effect, std::move(pieces), step);
        AppendEffectFrames(state);
    }

    // What a piece looks like on the sign.
    Rows Piece(const QString& piece, bool shift8 = false) const
    {
        return TextPicture(w, h, shift8 ? 0 : (w - TextWidth(piece)) / 2, y, piece);
    }

    gif::TGIFImage image;
    surface::Bitmap strip;
    surface::Bitmap frame;
    int w = 0, h = 0;
    int y = 0;
};

// Rotate over a strip of TW = 40 with marks that tell every column apart.
class RotateTest : public EffectsTest {
protected:
    void MakeMarkedStrip(int textWidth)
    {
        strip.SetSize(textWidth + 2 * w, h);
        strip.FillRect({0, 0, strip.Width(), h});
        strip.SetBrushColor(surface::White);
        // The first and last text columns are lit in full height. The diagonal between them
        // repeats every h columns, so on 8 rows it would look the same after a step of 8; these
        // two columns tell such windows apart.
        strip.FillRect({w, 0, w + 1, h});
        strip.FillRect({w + textWidth - 1, 0, w + textWidth, h});
        for (int x = w; x < w + textWidth; ++x)
            strip.FillRect({x, x % h, x + 1, x % h + 1});
        strip.SetBrushColor(surface::Black);
    }
    std::vector<Rows> Windows(int step, int count) const
    {
        std::vector<Rows> windows;
        // The expected frames are cut straight from the strip. The last window has to end inside
        // it: for 73 windows at step 1, 72 + 32 = 104 is exactly the strip's width of 40 + 64.
        for (int i = 0; i < count; ++i)
            windows.push_back(PictureOf(strip, {i * step, 0, i * step + w, h}));
        return windows;
    }
};

TEST_F(RotateTest, StepOneShowsEveryWindowPosition)
{
    MakeMarkedStrip(40);
    // Rotate reads the strip, so the piece given here must not show up.
    Run(Rotate, {QStringLiteral("ignored")});
    // 40 + 32 moves and the starting position.
    ASSERT_EQ(image.FrameCount(), 73);
    EXPECT_EQ(Delays(image), Repeat(5, 73));
    const std::vector<Rows> frames = AllFrames(image);
    EXPECT_EQ(frames, Windows(1, 73));
    EXPECT_EQ(frames.front(), Black(w, h));
    EXPECT_EQ(frames.back(), Black(w, h));
    // Window 1 covers strip columns 1 to 32, and column 32 is the first one of the text.
    EXPECT_NE(frames[1], Black(w, h));
}

TEST_F(RotateTest, StepEightMovesEightColumnsPerFrame)
{
    MakeMarkedStrip(40);
    Run(Rotate, {}, 8);
    // (40 + 32) / 8 + 1 = 10 frames, each lasting 8 x 5 = 40.
    ASSERT_EQ(image.FrameCount(), 10);
    EXPECT_EQ(Delays(image), Repeat(40, 10));
    const std::vector<Rows> frames = AllFrames(image);
    EXPECT_EQ(frames, Windows(8, 10));
    EXPECT_EQ(frames.front(), Black(w, h));
    EXPECT_EQ(frames.back(), Black(w, h));
}

TEST_F(RotateTest, StopsAtTheLastWholeWindow)
{
    MakeMarkedStrip(41);
    Run(Rotate, {}, 8);
    // The last window starts at 72 and ends at 104 in a strip of 105 columns; one more step would
    // reach 112. Text column 72 therefore still shows at the left edge of the last frame.
    ASSERT_EQ(image.FrameCount(), 10);  // (41 + 32) / 8 + 1
    EXPECT_EQ(AllFrames(image), Windows(8, 10));
}

// The renderer's strip in its indexed form: black 0, white 1, as frames keep their pixels.
surface::Bitmap IndexedCopy(const surface::Bitmap& strip)
{
    const Rows rows = PictureOf(strip);
    std::vector<uint8_t> indices;
    for (const std::string& row : rows)
        for (const char c : row)
            indices.push_back(c == '#' ? 1 : 0);
    const surface::Color pair[] = {surface::Black, surface::White};
    // One byte per pixel without padding, so a row's stride equals the width.
    surface::Bitmap indexed =
        surface::Bitmap::Indexed8(strip.Width(), strip.Height(), std::span(pair), indices.data(), strip.Width());
    indexed.SetBrushColor(surface::Black);
    return indexed;
}

// An indexed strip's windows go straight into the frames, a long scroll's later half cut on a
// second thread: every frame is still its window, in order, stamped like the others, with the
// looping extension on the image's first frame only.
TEST_F(RotateTest, IndexedStripsGiveTheSameFramesAsPictures)
{
    // The last case has (400 + 160) / 1 + 1 = 561 frames, the long scroll among the three.
    const struct {
        int width, height, textWidth, step;
    } cases[] = {{32, 8, 40, 1}, {32, 8, 41, 8}, {160, 40, 400, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " step " << c.step);
        image.ClearImage();
        SetSign(c.width, c.height);
        MakeMarkedStrip(c.textWidth);
        const int count = (c.textWidth + c.width) / c.step + 1;
        // Taken before the strip is replaced, so the expected windows come from the picture and
        // not from the indexed copy under test.
        const std::vector<Rows> windows = Windows(c.step, count);
        strip = IndexedCopy(strip);
        Run(Rotate, {}, c.step);
        // The second run appends to an image that already has frames. It has to give the same
        // windows again after the first run's, without a second looping extension.
        Run(Rotate, {}, c.step);
        ASSERT_EQ(image.FrameCount(), 2 * count);
        EXPECT_EQ(Delays(image), Repeat(5 * c.step, 2 * count));
        EXPECT_EQ(LoopExtensionCounts(image), Join({1}, Repeat(0, 2 * count - 1)));
        const std::vector<Rows> frames = AllFrames(image);
        EXPECT_TRUE(std::equal(windows.begin(), windows.end(), frames.begin()));
        EXPECT_TRUE(std::equal(windows.begin(), windows.end(), frames.begin() + count));
        for (int i = 0; i < image.FrameCount(); ++i)
            EXPECT_EQ(image.FrameAt(i).LoadedIndexCounts().size(), 2u);
    }
}

TEST_F(RotateTest, EmptyTextScrollsTheBlankMargins)
{
    MakeStrip(QString());
    Run(Rotate, {});
    // No text leaves the two margins: 32 moves and the starting position.
    EXPECT_EQ(image.FrameCount(), 33);
    Reset();
    Run(Rotate, {}, 8);
    EXPECT_EQ(AllFrames(image), std::vector<Rows>(5, Black(w, h)));
}

TEST_F(EffectsTest, HoldShowsEachPieceForASecond)
{
    // The pieces have to cover the whole sign, so nothing of this picture may remain in the
    // frames.
    MakeStartingPicture();
    Run(Hold, {QStringLiteral("F"), QStringLiteral("L7")});
    EXPECT_EQ(Delays(image), (std::vector<int>{100, 100}));
    EXPECT_EQ(AllFrames(image), (std::vector<Rows>{Piece(QStringLiteral("F")), Piece(QStringLiteral("L7"))}));
}

TEST_F(EffectsTest, PiecesStartAtTheLeftEdgeWithEightPixelShifts)
{
    Run(Hold, {QStringLiteral("F")}, 8);
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(FramePicture(image, 0), Piece(QStringLiteral("F"), true));
    // If centring happened to put the piece at x = 0, the check above would prove nothing.
    EXPECT_NE(Piece(QStringLiteral("F"), true), Piece(QStringLiteral("F")));
}

TEST_F(EffectsTest, FlashBlinksEachPieceTwice)
{
    MakeStartingPicture();
    Run(Flash, {QStringLiteral("F"), QStringLiteral("L7")});
    EXPECT_EQ(Delays(image), Repeat(25, 8));
    const Rows f = Piece(QStringLiteral("F")), l = Piece(QStringLiteral("L7")), black = Black(w, h);
    // Each piece is shown, blanked, shown and blanked again, so the effect ends on black and the
    // second piece starts after a dark sign.
    EXPECT_EQ(AllFrames(image), (std::vector<Rows>{f, black, f, black, l, black, l, black}));
}

struct WipeCase {
    Effect effect;
    int frames;
    // The delay of the frames before the last; the last one is held for 100.
    int delay;
    // The part of the piece shown after k frames.
    surface::Rect (*shown)(int w, int h, int k);
};

// The names tell where the edge moves: a wipe to the left starts at the right, so k = 1 shows
// column 31 only, and a wipe up starts with row 7.
const WipeCase wipeCases[] = {
    {WipeLeft, 32, 5, [](int w, int h, int k) { return surface::Rect{w - k, 0, w, h}; }},
    {WipeRight, 32, 5, [](int, int h, int k) { return surface::Rect{0, 0, k, h}; }},
    {WipeUp, 8, 20, [](int w, int h, int k) { return surface::Rect{0, h - k, w, h}; }},
    {WipeDown, 8, 20, [](int w, int, int k) { return surface::Rect{0, 0, w, k}; }},
};

TEST_F(EffectsTest, WipesUncoverThePieceOverThePreviousPicture)
{
    for (const WipeCase& c : wipeCases) {
        Reset();
        const Rows start = MakeStartingPicture();
        const QString text = QStringLiteral("F");
        Run(c.effect, {text});
        const Rows piece = Piece(text);
        std::vector<Rows> expected;
        // The first frame already uncovers one column or row, and k = frames uncovers the whole
        // piece, so the bare starting picture never appears as a frame.
        for (int k = 1; k <= c.frames; ++k)
            expected.push_back(WithArea(start, piece, c.shown(w, h, k)));
        EXPECT_EQ(Delays(image), Join(Repeat(c.delay, c.frames - 1), {100})) << c.effect;
        EXPECT_EQ(AllFrames(image), expected) << c.effect;
    }
}

TEST_F(EffectsTest, WipeLeftFirstShowsOnlyThePiecesRightmostColumn)
{
    frame.SetBrushColor(surface::White);
    frame.FillRect({0, 0, w, h});
    frame.SetBrushColor(surface::Black);
    Run(WipeLeft, {QStringLiteral("F")});
    // The letter is centred and leaves the last column black, so a single '.' at the end of each
    // white row is the uncovered part.
    Rows expected(size_t(h), std::string(size_t(w - 1), '#') + '.');
    EXPECT_EQ(FramePicture(image, 0), expected);
}

TEST_F(EffectsTest, SecondPieceWipesOverTheFirst)
{
    MakeStartingPicture();
    const QString one = QStringLiteral("F"), two = QStringLiteral("L7");
    Run(WipeUp, {one, two});
    EXPECT_EQ(Delays(image), Join(Join(Repeat(20, 7), {100}), Join(Repeat(20, 7), {100})));
    const std::vector<Rows> frames = AllFrames(image);
    ASSERT_EQ(frames.size(), 16u);
    // The first piece stands complete in its last frame, and the second wipe starts from that
    // picture instead of the original one.
    EXPECT_EQ(frames[7], Piece(one));
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(frames[size_t(7 + k)], WithArea(Piece(one), Piece(two), {0, h - k, w, h})) << k;
}

struct RollCase {
    Effect effect;
    int step;
    int frames;
    int delay;
    // Where the piece stands after k frames; the previous picture stands that far from its
    // start, as the piece started at `from`.
    Offset (*piece)(int w, int h, int step, int k);
    Offset from;  // in sign widths / heights
};

// Sideways rolls need width / step frames of 5 x step each: 32 / 8 = 4 frames of 40, or 32 frames
// of 5.
const RollCase rollCases[] = {
    {RollLeft, 8, 4, 40, [](int w, int, int s, int k) { return Offset{w - k * s, 0}; }, {1, 0}},
    {RollLeft, 1, 32, 5, [](int w, int, int s, int k) { return Offset{w - k * s, 0}; }, {1, 0}},
    {RollRight, 8, 4, 40, [](int w, int, int s, int k) { return Offset{-w + k * s, 0}; }, {-1, 0}},
    {RollRight, 1, 32, 5, [](int w, int, int s, int k) { return Offset{-w + k * s, 0}; }, {-1, 0}},
    // Vertical rolls move one row per frame whatever the step.
    {RollUp, 8, 8, 20, [](int, int h, int, int k) { return Offset{0, h - k}; }, {0, 1}},
    {RollDown, 1, 8, 20, [](int, int h, int, int k) { return Offset{0, -h + k}; }, {0, -1}},
};

TEST_F(EffectsTest, RollsPushThePreviousPictureOut)
{
    for (const RollCase& c : rollCases) {
        Reset();
        const Rows start = MakeStartingPicture();
        const QString text = QStringLiteral("F");
        Run(c.effect, {text}, c.step);
        // A step of 8 also means that the piece stands at the left edge instead of being centred.
        const Rows piece = Piece(text, c.step == 8);
        std::vector<Rows> expected;
        for (int k = 1; k <= c.frames; ++k) {
            const Offset at = c.piece(w, h, c.step, k);
            // Both pictures move by the same distance. Rolling down with k = 3 puts the piece at
            // -8 + 3 = -5; it started at -8, so the old picture stands at -5 + 8 = 3, right below
            // it.
            expected.push_back(Composite(start, {at.x - c.from.x * w, at.y - c.from.y * h}, piece, at));
        }
        EXPECT_EQ(Delays(image), Join(Repeat(c.delay, c.frames - 1), {100})) << c.effect << ' ' << c.step;
        EXPECT_EQ(AllFrames(image), expected) << c.effect << ' ' << c.step;
    }
}

TEST_F(EffectsTest, RollLeftByEightFirstShowsThePiecesFirstEightColumnsAtTheRight)
{
    const Rows start = MakeStartingPicture();
    Run(RollLeft, {QStringLiteral("F")}, 8);
    const Rows piece = Piece(QStringLiteral("F"), true);
    const Rows first = FramePicture(image, 0);
    for (int y = 0; y < h; ++y) {
        // The old picture has moved 8 columns left, so its columns 8 to 31 fill the first 24; the
        // piece's first 8 follow in the next line.
        EXPECT_EQ(first[size_t(y)].substr(0, 24), start[size_t(y)].substr(8, 24)) << y;
        EXPECT_EQ(first[size_t(y)].substr(24, 8), piece[size_t(y)].substr(0, 8)) << y;
    }
}

TEST_F(EffectsTest, RollDownShowsThePiecesLastRowsOnTop)
{
    const Rows start = MakeStartingPicture();
    y = 1;  // a piece whose picture reaches the bottom rows
    Run(RollDown, {QStringLiteral("Fg")});
    const Rows piece = Piece(QStringLiteral("Fg"));
    ASSERT_EQ(image.FrameCount(), 8);
    for (int k = 1; k <= 8; ++k) {
        const Rows frame = FramePicture(image, k - 1);
        for (int row = 0; row < h; ++row) {
            // For k = 3, rows 0 to 2 show the piece's rows 5 to 7, and row 3 shows row 0 of the
            // old picture.
            const std::string& expected = row < k ? piece[size_t(h - k + row)] : start[size_t(row - k)];
            EXPECT_EQ(frame[size_t(row)], expected) << "frame " << k << " row " << row;
        }
    }
}

TEST_F(EffectsTest, SecondPieceRollsInOverTheFirst)
{
    MakeStartingPicture();
    const QString one = QStringLiteral("F"), two = QStringLiteral("L7");
    Run(RollRight, {one, two}, 8);
    EXPECT_EQ(Delays(image), (std::vector<int>{40, 40, 40, 100, 40, 40, 40, 100}));
    const std::vector<Rows> frames = AllFrames(image);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[3], Piece(one, true));
    // The first piece now takes the part of the old picture: it leaves to the right by 8 columns
    // per frame while the second enters from the left.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(frames[size_t(3 + k)], Composite(Piece(one, true), {8 * k, 0}, Piece(two, true), {-w + 8 * k, 0}))
            << k;
}

TEST_F(EffectsTest, RollEndsInPlaceWhenTheStepDoesNotDivideTheWidth)
{
    SetSign(12, 8);
    const Rows start = MakeStartingPicture();
    Run(RollLeft, {QStringLiteral("F")}, 8);
    const Rows piece = Piece(QStringLiteral("F"), true);
    // The first step moves 8 of the 12 columns. A second full step would overshoot by 4, so the
    // last frame has the piece exactly in place.
    EXPECT_EQ(Delays(image), (std::vector<int>{40, 100}));
    EXPECT_EQ(AllFrames(image), (std::vector<Rows>{Composite(start, {-8, 0}, piece, {4, 0}), piece}));
}

TEST_F(EffectsTest, StampedFramesKeepNoPicture)
{
    Run(WipeRight, {QStringLiteral("F")});
    ASSERT_EQ(image.FrameCount(), 32);
    // The frames keep their indexed pixels, from which a picture can be rebuilt; holding a bitmap
    // as well for each frame of a long scroll would cost memory.
    for (int i = 0; i < image.FrameCount(); ++i)
        EXPECT_FALSE(image.FrameAt(i).HasBitmap()) << i;
    EXPECT_EQ(LoopExtensionCounts(image), Join({1}, Repeat(0, 31)));
}

TEST_F(EffectsTest, NoPiecesAppendNothingAndChangeNoDelay)
{
    // Rotate is left out because it scrolls the strip even without pieces.
    for (int effect = Hold; effect <= RollDown; ++effect) {
        Reset();
        image.AppendFrame(frame);
        // The frame made beforehand has a delay of 7. An effect that set its closing 100 on the
        // image's last frame without having appended one would change it.
        StampFrame(image, 7);
        Run(effect, {});
        EXPECT_EQ(Delays(image), std::vector<int>{7}) << effect;
    }
}

TEST_F(EffectsTest, UnknownEffectAppendsNothing)
{
    // Numbers on both sides of the known effects. Nothing is ever appended, so the image needs no
    // reset between them.
    for (int effect : {-1, 11, 1000}) {
        Run(effect, {QStringLiteral("F")});
        EXPECT_EQ(image.FrameCount(), 0) << effect;
    }
}

TEST_F(EffectsTest, SignWithoutPixelsGetsNoFrame)
{
    for (int effect = Rotate; effect <= RollDown; ++effect)
        for (const surface::Rect& rect : {surface::Rect{0, 0, 0, 8}, surface::Rect{0, 0, 32, 0}}) {
            EffectState state = State(effect, {QStringLiteral("F")});
            // The strip and the frame bitmap keep their full size, so the empty rectangles alone
            // have to stop the effect, Rotate included.
            state.frameRect = state.source = rect;
            AppendEffectFrames(state);
            EXPECT_EQ(image.FrameCount(), 0) << effect;
        }
}

} // namespace
} // namespace render
