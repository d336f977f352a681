/*
 * Drives whole message lines through reading, preparing and AddMessage, then compares the frames
 * appended to a GIF image with text drawn directly in the same font. The fixture holds the image,
 * the sign size, the settings and the font list; a test changes these and then adds lines. Still
 * mode gives one frame with the text from the left edge, while animated mode gives the frames of
 * the named effect. Settings and frames carry over between calls in a test, so SetSign is called
 * where a case needs an empty image.
 */
#include "render/MessageLine.h"
#include "render/Renderer.h"
#include "render/support_frames.h"
#include "render/support_print.h"

#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace render {
namespace {

using namespace render_test;

// The line has fixed columns: the size takes characters 24 to 27, and a line with empty text is 45
// characters long. Tests that damage a field rely on these positions.
QString Line(const QString& effect, const QString& text, const QString& style = QStringLiteral("Regular"),
             const QString& font = QStringLiteral("Terminal"))
{
    return FormatMessageLine(effect, font, 6, style, text);
}

std::vector<int> Repeat(int value, int count)
{
    return std::vector<int>(size_t(count), value);
}

class AddMessageTest : public testing::Test {
protected:
    AddMessageTest()
    {
        // Without centring, text is drawn at y = 0, which is what the expected pictures assume
        // unless a test turns centring on.
        settings.vertical = false;
        SetSign(32, 8);
    }

    void SetSign(int width, int height)
    {
        // Dropping the earlier frames lets each case count from zero. The settings are not reset
        // here.
        image.ClearImage();
        w = width;
        h = height;
        image.SetScreenWidth(w);
        image.SetScreenHeight(h);
    }

    // Uses the font list as it stands at the call, so a test changes fonts before adding. The line
    // is read and prepared before AddMessage is entered.
    PreparedMessage Prepared(const QString& line) const { return PrepareMessage(ReadMessage(line, fonts)); }
    void Add(const QString& line) { AddMessage(image, Prepared(line), settings); }
    void AddStill(const QString& effect, const QString& text)
    {
        // The mode stays in settings, so later plain Add calls of the same test use it too.
        settings.animate = false;
        Add(Line(effect, text));
    }
    void AddAnimated(const QString& effect, const QString& text)
    {
        settings.animate = true;
        Add(Line(effect, text));
    }

    // A piece as the effects show it: centred, or at x = 0 with 8-pixel shifts.
    Rows Piece(const QString& piece, int y = 0) const
    {
        // The division rounds toward zero: a piece 2 pixels wider than the sign starts at -1, one
        // 1 pixel wider at 0.
        return TextPicture(w, h, settings.shift8 ? 0 : (w - TextWidth(piece)) / 2, y, piece);
    }

    gif::TGIFImage image;
    RenderSettings settings;
    QStringList fonts = {QStringLiteral("Terminal"), QStringLiteral("System")};  // the font list lines are read with
    int w = 0, h = 0;
};

// ---- Reading the line

TEST_F(AddMessageTest, FindsEffectNamesInAnyLetterCase)
{
    struct Case {
        const char* effect;
        int frames;
    };
    // The text travels from just beyond the right edge to just beyond the left one. At one column
    // per frame that is its width plus 32 moves, and the starting position adds one frame.
    const int rotateFrames = TextWidth(QStringLiteral("F")) + 32 + 1;
    // Wipes and rolls need one frame per column or row of the sign, so 32 sideways and 8 up or
    // down; Flash has four frames for its single piece.
    const Case cases[] = {{"rotate", rotateFrames}, {"HOLD", 1},        {"fLaSh", 4},    {"wipe left", 32},
                          {"WIPE UP", 8},           {"roll Right", 32}, {"roll down", 8}};
    for (const Case& c : cases) {
        SetSign(32, 8);
        AddAnimated(QLatin1String(c.effect), QStringLiteral("F"));
        EXPECT_EQ(image.FrameCount(), c.frames) << c.effect;
    }
}

TEST_F(AddMessageTest, CountedFramesEqualTheFramesEveryEffectAppends)
{
    struct Sign {
        int width, height;
        bool shift8;
    };
    // The sizes include a width of 20 that steps of 8 do not divide, and a sign of 8 columns on
    // which the long text falls into many pieces.
    const Sign signs[] = {{32, 8, false}, {40, 16, true}, {20, 8, true}, {8, 8, false}};
    const QString texts[] = {QStringLiteral("Hello world, how are you"), QStringLiteral("W"), QString()};
    // The extra name covers an effect that matches none of the known ones: nothing when animated,
    // one frame when still.
    for (const QString& effect : EffectNames + QStringList{QStringLiteral("Spin")}) {
        for (const Sign& sign : signs) {
            for (const QString& text : texts) {
                for (const bool animate : {true, false}) {
                    SetSign(sign.width, sign.height);
                    settings.shift8 = sign.shift8;
                    settings.animate = animate;
                    const QString line = Line(effect, text);
                    Add(line);
                    // The count is worked out from the sign size, message and settings alone. It
                    // must be given the same settings as Add, and the image holds just this
                    // message's frames because SetSign emptied it.
                    EXPECT_EQ(CountMessageFrames(w, h, Prepared(line), settings), image.FrameCount())
                        << effect.toStdString() << " " << w << "x" << h << (sign.shift8 ? " shift8 " : " ")
                        << (animate ? "animated \"" : "still \"") << text.toStdString() << "\"";
                }
            }
        }
    }
}

TEST_F(AddMessageTest, FindsStyleNamesInAnyLetterCase)
{
    const QString text = QStringLiteral("FLg");
    struct Case {
        const char* style;
        bool bold, italic;
    };
    // A style name that is not known, such as the last one, draws as regular.
    const Case cases[] = {{"regular", false, false}, {"ITALIC", false, true},  {"bold", true, false},
                          {"bold italic", true, true}, {"Bold Italic", true, true}, {"Oblique", false, false}};
    for (const Case& c : cases) {
        SetSign(32, 8);
        // A still frame has its text at x = 0, so the expected picture needs no centring.
        settings.animate = false;
        Add(Line(QStringLiteral("Hold"), text, QLatin1String(c.style)));
        EXPECT_EQ(FramePicture(image, 0), TextPicture(w, h, 0, 0, text, TestFont(c.bold, c.italic))) << c.style;
    }
    // The styles must look different for the cases above to tell them apart.
    const Rows regular = TextPicture(w, h, 0, 0, text);
    EXPECT_NE(TextPicture(w, h, 0, 0, text, TestFont(true, false)), regular);
    EXPECT_NE(TextPicture(w, h, 0, 0, text, TestFont(false, true)), regular);
}

TEST_F(AddMessageTest, DrawsWithTheFontListEntryTheLineNames)
{
    const QString text = QStringLiteral("FLg");
    const Rows terminal = TextPicture(w, h, 0, 0, text);
    surface::FontSpec other = TestFont();
    other.name = QStringLiteral("Nowhere Sans");
    // If both fonts drew alike, the comparisons below would pass whichever font was picked.
    ASSERT_NE(TextPicture(w, h, 0, 0, text, other), terminal);

    // Not in the list: the first entry.
    fonts = {QStringLiteral("Terminal"), QStringLiteral("System")};
    // No mode is set in this test, so it leans on RenderSettings starting out with still frames:
    // the expected pictures have the text at x = 0, not centred.
    Add(Line(QStringLiteral("Hold"), text, QStringLiteral("Regular"), QStringLiteral("Nowhere Sans")));
    EXPECT_EQ(FramePicture(image, 0), terminal);

    // A cut name finds the full one.
    SetSign(32, 8);
    fonts = {QStringLiteral("System"), QStringLiteral("Terminal")};
    Add(Line(QStringLiteral("Hold"), text, QStringLiteral("Regular"), QStringLiteral("Termin")));
    EXPECT_EQ(FramePicture(image, 0), terminal);

    // Without a font list the line's own name is asked for.
    SetSign(32, 8);
    fonts = {};
    Add(Line(QStringLiteral("Hold"), text));
    EXPECT_EQ(FramePicture(image, 0), terminal);
}

TEST_F(AddMessageTest, UnknownEffectStillMakesTheStaticFrame)
{
    // An unknown effect raises nothing and appends nothing when animated. The still frame does not
    // depend on the effect, so it is made all the same.
    AddAnimated(QStringLiteral("Sparkle"), QStringLiteral("F"));
    EXPECT_EQ(image.FrameCount(), 0);
    AddStill(QStringLiteral("Sparkle"), QStringLiteral("F"));
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(FramePicture(image, 0), TextPicture(w, h, 0, 0, QStringLiteral("F")));
}

TEST_F(AddMessageTest, ShortLines)
{
    // Up to the style column: no text, so one black frame.
    Add(QStringLiteral("Hold        Terminal       6"));
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(FramePicture(image, 0), Black(w, h));

    // Exactly 45 characters: the text column starts beyond the end.
    const QString line = Line(QStringLiteral("Hold"), QString());
    ASSERT_EQ(line.size(), 45);
    Add(line);
    EXPECT_EQ(image.FrameCount(), 2);

    // No size column at all.
    EXPECT_THROW(Add(QStringLiteral("Hold        Terminal")), std::invalid_argument);
    EXPECT_THROW(Add(QString()), std::invalid_argument);
    // The lines that raised left the two earlier frames as they were.
    EXPECT_EQ(image.FrameCount(), 2);
}

TEST_F(AddMessageTest, SizeThatIsNoIntegerRaisesBeforeAnyFrame)
{
    // A frame made beforehand shows that a failing line neither adds to the image nor clears it.
    AddAnimated(QStringLiteral("Hold"), QStringLiteral("F"));
    ASSERT_EQ(image.FrameCount(), 1);
    // A letter, a fraction, a blank field and a digit after an inner blank: the whole field has to
    // be one integer, so reading just its leading digits would not do.
    for (const char* size : {"  x6", " 6.5", "    ", "1 2 "}) {
        QString line = Line(QStringLiteral("Rotate"), QStringLiteral("F"));
        // Exactly four characters are replaced, which keeps the style and text columns in place.
        line.replace(24, 4, QLatin1String(size));
        for (bool animate : {false, true}) {
            settings.animate = animate;
            EXPECT_THROW(Add(line), std::invalid_argument) << size;
            EXPECT_EQ(image.FrameCount(), 1) << size;
        }
    }
}

// ---- Text strip and static frame

TEST_F(AddMessageTest, EmptyOrBlankTextMakesOneBlackFrame)
{
    for (const char* text : {"", "     ", " \t "}) {
        SetSign(32, 8);
        for (bool vertical : {false, true}) {
            // Centring has no lit row to work from here and must still give a black frame.
            settings.vertical = vertical;
            AddStill(QStringLiteral("Rotate"), QLatin1String(text));
        }
        // One frame for each value of vertical.
        ASSERT_EQ(image.FrameCount(), 2) << '"' << text << '"';
        EXPECT_EQ(FramePicture(image, 0), Black(w, h));
        EXPECT_EQ(FramePicture(image, 1), Black(w, h));
    }
}

TEST_F(AddMessageTest, FramesHoldTheSignsTwoColorsAsIndicesZeroAndOne)
{
    // One message starts from the last frame of the one before: both take the same pair.
    for (const QString& effect : {QStringLiteral("Rotate"), QStringLiteral("Roll up"), QStringLiteral("Flash")})
        AddAnimated(effect, QStringLiteral("Hg"));
    AddStill(QStringLiteral("Hold"), QStringLiteral("F"));
    // More than four frames means that the effects before the still one did append theirs.
    ASSERT_GT(image.FrameCount(), 4);
    for (int i = 0; i < image.FrameCount(); ++i) {
        const gif::TGIFSubImage& frame = image.FrameAt(i);
        ASSERT_EQ(frame.ColorMap().Count(), 2) << "frame " << i;
        EXPECT_EQ(frame.ColorMap().Data()[0], surface::Black) << "frame " << i;
        EXPECT_EQ(frame.ColorMap().Data()[1], surface::White) << "frame " << i;
        // The map can be right while the pixels are not, so the raw indices are checked too; a
        // value above 1 would point past the two colours.
        EXPECT_TRUE(std::all_of(frame.Data(), frame.Data() + frame.DataSize(), [](uint8_t v) { return v <= 1; }))
            << "frame " << i;
    }
}

TEST_F(AddMessageTest, StaticFrameCarriesNoExtensionAndNoDelay)
{
    AddStill(QStringLiteral("Rotate"), QStringLiteral("F"));
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.FrameAt(0).Extensions().Count(), 0);
    // The delay is kept in the control extension, so a frame without one has no delay.
    EXPECT_EQ(image.FrameAt(0).ControlExtension(), nullptr);
}

TEST_F(AddMessageTest, StaticFrameShowsTheFirstColumnsWhateverTheEffectAndShift)
{
    const QString text = QStringLiteral("FLFLFLFLFLFL");
    // The text has to run past the right edge, so that the still frame is seen to cut it there
    // instead of splitting it into pieces.
    ASSERT_GT(TextWidth(text), w);
    const Rows expected = TextPicture(w, h, 0, 0, text);
    for (const char* effect : {"Rotate", "Hold", "Wipe left", "Roll down", "Sparkle"})
        for (bool shift8 : {false, true}) {
            SetSign(32, 8);
            settings.shift8 = shift8;
            AddStill(QLatin1String(effect), text);
            ASSERT_EQ(image.FrameCount(), 1);
            EXPECT_EQ(FramePicture(image, 0), expected) << effect << ' ' << shift8;
        }
}

TEST_F(AddMessageTest, LeadingBlanksShiftTheStaticFrame)
{
    AddStill(QStringLiteral("Hold"), QStringLiteral("  F"));
    // A still frame keeps leading blanks, so the letter starts after their width; animated pieces
    // drop them.
    const int blanks = TextWidth(QStringLiteral("  "));
    ASSERT_GT(blanks, 0);
    EXPECT_EQ(FramePicture(image, 0), TextPicture(w, h, blanks, 0, QStringLiteral("F")));
}

TEST_F(AddMessageTest, AnimatedPiecesAreCutFromTheTrimmedText)
{
    AddAnimated(QStringLiteral("Hold"), QStringLiteral("   F  "));
    ASSERT_EQ(image.FrameCount(), 1);
    // Had the blanks been kept, three before the letter and two after it would have moved it off
    // centre.
    EXPECT_EQ(FramePicture(image, 0), Piece(QStringLiteral("F")));
}

// ---- Vertical centring

// First and last row lit by text drawn at y = 0 on a sign h rows high; {-1, -1} when none is.
std::pair<int, int> LitExtent(const Rows& rows)
{
    const std::vector<int> lit = LitRows(rows);
    return lit.empty() ? std::pair{-1, -1} : std::pair{lit.front(), lit.back()};
}

// The bitmap is just as wide as the text and h rows high, so ink below row h - 1 is cut off and
// does not count.
std::pair<int, int> RawExtent(const QString& text, int h)
{
    return LitExtent(TextPicture(TextWidth(text), h, 0, 0, text));
}

// Centring the text on a sign h rows high: its first lit row, as the free rows are shared with
// an odd one below.
int CentredTop(const QString& text, int h)
{
    // The text needs some ink: {-1, -1} would pass here as one lit row.
    const auto [first, last] = RawExtent(text, h);
    return (h - (last - first + 1)) / 2;
}

TEST_F(AddMessageTest, CentringSharesTheFreeRowsAnOddOneBelow)
{
    settings.vertical = true;
    for (int height : {8, 9, 16})
        for (const char* t : {"F", "g", "-", "_", ".", "'", "Fg", "o", "^=", "`^", "\\"}) {
            const QString text = QLatin1String(t);
            const auto [first, last] = RawExtent(text, height);
            ASSERT_GE(first, 0) << t;
            const int top = CentredTop(text, height);
            SetSign(32, height);
            AddStill(QStringLiteral("Hold"), text);
            const Rows frame = FramePicture(image, 0);
            EXPECT_EQ(LitExtent(frame), (std::pair{top, top + last - first})) << t << " on " << height << " rows";
            // Drawing at top - first moves the first lit row to top. Comparing whole pictures also
            // shows that the columns stayed where they were, which the extent alone cannot.
            EXPECT_EQ(frame, TextPicture(w, height, 0, top - first, text)) << t;
        }
}

// A text of one or two characters whose lit rows at y = 0 run from first to last on an 8-row sign.
QString TextLighting(int first, int last)
{
    for (char16_t a = 33; a < 127; ++a)
        for (char16_t b = 32; b < 127; ++b) {
            // A blank as second character stands for a text of a single character, so that one is
            // tried before its pairs.
            const QString text = b == 32 ? QString(QChar{a}) : QString(QChar{a}) + QChar{b};
            if (RawExtent(text, 8) == std::pair{first, last})
                return text;
        }
    // Empty when no text lights these rows, so the caller has to check before using it.
    return {};
}

TEST_F(AddMessageTest, CentringExamples)
{
    settings.vertical = true;
    struct Case {
        int first, last;  // lit at y = 0
        int top, bottom;  // lit after centring
    };
    // Rows 0 to 3 are four lit rows, so (8 - 4) / 2 = 2 and they move to 2 to 5. Rows 2 to 6 are
    // five, so (8 - 5) / 2 = 1 and they move up to 1 to 5, with one free row above and two below.
    // Eight lit rows leave nothing to share.
    for (const Case& c : {Case{1, 5, 1, 5}, Case{0, 3, 2, 5}, Case{2, 6, 1, 5}, Case{0, 7, 0, 7}}) {
        const QString text = TextLighting(c.first, c.last);
        ASSERT_FALSE(text.isEmpty()) << c.first << '-' << c.last;
        SetSign(32, 8);
        AddStill(QStringLiteral("Hold"), text);
        EXPECT_EQ(LitExtent(FramePicture(image, 0)), (std::pair{c.top, c.bottom})) << text.toStdString();
    }
}

TEST_F(AddMessageTest, TextTallerThanTheSignKeepsItsFirstLitRowAtTheTop)
{
    settings.vertical = true;
    const QString text = QStringLiteral("Fg");
    const auto [first, last] = RawExtent(text, 8);
    ASSERT_GT(last - first + 1, 4);
    SetSign(32, 4);
    AddStill(QStringLiteral("Hold"), text);
    // Plain centring could give a negative top, for instance (4 - 7) / 2 = -1 for seven lit rows,
    // and cut the text above; the first lit row is held at row 0 instead.
    EXPECT_EQ(FramePicture(image, 0), TextPicture(w, 4, 0, -first, text));
}

// Terminal at 48 points draws from a line box whose first rows hold no ink: on a sign of one
// panel the centring finds its first lit row in the whole text, and the sign shows the top
// of the letters (cut below) instead of nothing.
TEST_F(AddMessageTest, FontMuchTallerThanTheSignShowsItsFirstLitRows)
{
    surface::FontSpec tall = TestFont();
    tall.points = 48;
    const QString text = QStringLiteral("HI");
    // The text is measured on a far higher bitmap, because eight rows would show none of its ink.
    const std::vector<int> lit = LitRows(TextPicture(TextWidth(text, tall), 200, 0, 0, text, tall));
    ASSERT_FALSE(lit.empty());
    ASSERT_GE(lit.front(), 8) << "no ink in the rows of a one-panel sign";
    ASSERT_GE(lit.back() - lit.front(), 8);
    // The text fits in one piece with 16 columns to spare, so the animated frame has it at x = 8
    // and the still one at x = 0.
    SetSign(TextWidth(text, tall) + 16, 8);

    settings.vertical = true;
    const QString line = FormatMessageLine(QStringLiteral("Hold"), QStringLiteral("Terminal"), 48,
                                           QStringLiteral("Regular"), text);
    settings.animate = false;
    Add(line);
    settings.animate = true;
    Add(line);
    ASSERT_EQ(image.FrameCount(), 2);
    const Rows still = FramePicture(image, 0);
    EXPECT_EQ(still, TextPicture(w, h, 0, -lit.front(), text, tall));
    // The ink spans at least nine rows from its first, and the upright strokes leave no gap, so
    // all eight rows of the sign are lit.
    EXPECT_EQ(LitRows(still), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(FramePicture(image, 1), TextPicture(w, h, (w - TextWidth(text, tall)) / 2, -lit.front(), text, tall));

    // Without centring the line box's top rows are what the sign shows.
    settings.vertical = false;
    // The mode is still animated here, and the text is drawn from y = 0 with its first ink at row
    // 8 or lower.
    Add(line);
    EXPECT_EQ(FramePicture(image, 2), Black(w, h));
}

TEST_F(AddMessageTest, CentredOffsetCarriesIntoTheAnimation)
{
    settings.vertical = true;
    const QString text = QStringLiteral("-");
    const int first = RawExtent(text, 8).first;
    const int top = CentredTop(text, 8);
    // If the text were centred by itself, the test would pass without any offset being carried
    // over.
    ASSERT_NE(top, first);
    AddAnimated(QStringLiteral("Hold"), text);
    EXPECT_EQ(FramePicture(image, 0), Piece(text, top - first));
}

// ---- Splitting

TEST_F(AddMessageTest, SplitsWithTheMessageFontAndTheSignWidth)
{
    const QString first = QStringLiteral("The first");
    // The sign is as wide as the first two words with the blank after them, and one more letter
    // does not fit. The break therefore falls at that blank, which the piece then loses.
    const int width = TextWidth(first + QLatin1Char(' '));
    ASSERT_GT(TextWidth(QStringLiteral("The first m")), width);
    SetSign(width, 8);
    AddAnimated(QStringLiteral("Hold"), QStringLiteral("The first message"));
    EXPECT_EQ(Delays(image), (std::vector<int>{100, 100}));
    EXPECT_EQ(FramePicture(image, 0), Piece(first));
    EXPECT_EQ(FramePicture(image, 1), Piece(QStringLiteral("message")));
}

TEST_F(AddMessageTest, CharacterWiderThanTheSignIsCentredOverBothEdges)
{
    const QString text = QStringLiteral("FL");
    // The sign is 2 columns narrower than the letter, which centres it at -2 / 2 = -1: one column
    // is lost on each side. No two letters fit together, so each is a piece of its own.
    const int narrow = TextWidth(QStringLiteral("F")) - 2;
    SetSign(narrow, 8);
    AddAnimated(QStringLiteral("Hold"), text);
    ASSERT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(FramePicture(image, 0), TextPicture(w, h, -1, 0, QStringLiteral("F")));

    SetSign(narrow, 8);
    settings.shift8 = true;
    AddAnimated(QStringLiteral("Hold"), text);
    // With 8-pixel shifts the piece starts at the left edge, so both lost columns are on the
    // right.
    EXPECT_EQ(FramePicture(image, 0), TextPicture(w, h, 0, 0, QStringLiteral("F")));
}

// ---- Animated mode

TEST_F(AddMessageTest, DelayAndStepFollowTheSettings)
{
    const int frames = TextWidth(QStringLiteral("F")) + w + 1;
    settings.delay = 7;
    AddAnimated(QStringLiteral("Rotate"), QStringLiteral("F"));
    EXPECT_EQ(Delays(image), Repeat(7, frames));

    SetSign(32, 8);
    settings.shift8 = true;
    AddAnimated(QStringLiteral("Rotate"), QStringLiteral("F"));
    // Each frame moves 8 columns and lasts 8 times as long, 7 x 8 = 56, which keeps the scrolling
    // speed. The delay of 7 is still set from above.
    EXPECT_EQ(Delays(image), Repeat(56, (TextWidth(QStringLiteral("F")) + w) / 8 + 1));
}

TEST_F(AddMessageTest, DelaysOutsideTheFieldAreClamped)
{
    settings.shift8 = true;
    struct Case {
        int delay;
        int sideways;  // delay x 8
        int vertical;  // delay x 4
    };
    // The delay field has 16 bits. 8191 x 8 = 65528 still fits, while 8192 x 8 = 65536 is one too
    // many and becomes 65535. INT_MAX shows that the product must not overflow before it is
    // clamped, and negative delays become 0.
    const Case cases[] = {{8191, 65528, 32764}, {8192, 65535, 32768}, {20000, 65535, 65535},
                          {INT_MAX, 65535, 65535}, {0, 0, 0}, {-3, 0, 0}};
    for (const Case& c : cases) {
        settings.delay = c.delay;
        SetSign(32, 8);
        AddAnimated(QStringLiteral("Rotate"), QString());
        // Without text the scroll is 32 columns long, so steps of 8 give 32 / 8 + 1 = 5 frames.
        EXPECT_EQ(Delays(image), Repeat(c.sideways, 5)) << c.delay;
        SetSign(32, 8);
        AddAnimated(QStringLiteral("Roll up"), QStringLiteral("F"));
        // A vertical roll moves one row per frame even with 8-pixel shifts, so there are 8 frames.
        // The last one shows the piece in place for 100, whatever the delay setting.
        std::vector<int> expected = Repeat(c.vertical, 7);
        expected.push_back(100);
        EXPECT_EQ(Delays(image), expected) << c.delay;
    }
}

// A blank message is a blank sign with the effect's timing: the piece-by-piece effects show one
// blank piece, so a list of blank messages still makes an animation.
TEST_F(AddMessageTest, EmptyTextAnimatesWithTheEffectsTiming)
{
    struct Case {
        const char* effect;
        std::vector<int> delays;
    };
    // With the default settings the step frames last 5 sideways and 20 vertically, and the last
    // frame of a piece is held for 100.
    const Case cases[] = {{"Hold", {100}},
                          {"Flash", Repeat(25, 4)},
                          {"Wipe right", [] { auto d = Repeat(5, 32); d.back() = 100; return d; }()},
                          {"Wipe up", [] { auto d = Repeat(20, 8); d.back() = 100; return d; }()},
                          {"Roll left", [] { auto d = Repeat(5, 32); d.back() = 100; return d; }()}};
    for (const char* text : {"", "   "}) {
        SetSign(32, 8);
        AddAnimated(QStringLiteral("Rotate"), QLatin1String(text));
        // Rotate scrolls the untrimmed text, so blanks lengthen it; the other effects work on
        // trimmed pieces and give the same frames for both texts.
        const int frames = TextWidth(QLatin1String(text)) + w + 1;
        ASSERT_EQ(image.FrameCount(), frames) << '"' << text << '"';
        for (const Case& c : cases) {
            SetSign(32, 8);
            AddAnimated(QLatin1String(c.effect), QLatin1String(text));
            EXPECT_EQ(Delays(image), c.delays) << c.effect << " \"" << text << '"';
            for (int i = 0; i < image.FrameCount(); ++i)
                EXPECT_EQ(FramePicture(image, i), Black(w, h)) << c.effect << ' ' << i;
        }
    }
}

TEST_F(AddMessageTest, BlankMessageAfterATextClearsTheSignWithItsEffect)
{
    AddAnimated(QStringLiteral("Hold"), QStringLiteral("F"));
    AddAnimated(QStringLiteral("Wipe right"), QString());
    ASSERT_EQ(image.FrameCount(), 1 + w);
    EXPECT_EQ(FramePicture(image, 0), Piece(QStringLiteral("F")));
    // Frame 0 is the held letter, so the wipe's 32 frames end at index w.
    EXPECT_EQ(FramePicture(image, w), Black(w, h));
}

TEST_F(AddMessageTest, MessagesContinueFromTheImagesLastFrame)
{
    const Rows f = Piece(QStringLiteral("F")), l = Piece(QStringLiteral("L7"));
    AddAnimated(QStringLiteral("Hold"), QStringLiteral("F"));
    // The unknown effect appends no frame, so the wipe after it still starts from the held letter.
    AddAnimated(QStringLiteral("Sparkle"), QStringLiteral("7"));
    AddAnimated(QStringLiteral("Wipe right"), QStringLiteral("L7"));
    // One frame from Hold, none from the unknown effect and 32 from the wipe.
    ASSERT_EQ(image.FrameCount(), 33);
    EXPECT_EQ(FramePicture(image, 1), WithArea(f, l, {0, 0, 1, h}));
    EXPECT_EQ(FramePicture(image, 16), WithArea(f, l, {0, 0, 16, h}));
    EXPECT_EQ(FramePicture(image, 32), l);

    AddAnimated(QStringLiteral("Flash"), QStringLiteral("F"));
    AddAnimated(QStringLiteral("Roll up"), QStringLiteral("L7"));
    // Four frames of Flash and eight of the roll come on top of the 33.
    ASSERT_EQ(image.FrameCount(), 45);
    // Flash ends on a black frame, so the roll pushes black up by one row while the top row of the
    // new piece enters at the bottom.
    EXPECT_EQ(FramePicture(image, 37), Composite(Black(w, h), {0, -1}, l, {0, h - 1}));

    std::vector<int> loops = Repeat(0, 45);
    // Messages added later must not bring a looping extension of their own.
    loops[0] = 1;
    EXPECT_EQ(LoopExtensionCounts(image), loops);
    // The delays in order: one held frame, 31 wipe steps and their held end, four blinks, seven
    // roll steps and their held end, 45 in all.
    std::vector<int> delays = {100};
    for (int i = 0; i < 31; ++i)
        delays.push_back(5);
    delays.push_back(100);
    for (int i = 0; i < 4; ++i)
        delays.push_back(25);
    for (int i = 0; i < 7; ++i)
        delays.push_back(20);
    delays.push_back(100);
    EXPECT_EQ(Delays(image), delays);
}

TEST_F(AddMessageTest, FirstMessageStartsFromBlack)
{
    AddAnimated(QStringLiteral("Roll left"), QStringLiteral("F"));
    ASSERT_EQ(image.FrameCount(), 32);
    // An empty image has no last frame to go on from, so black moves out to the left while the
    // piece's first column enters at column 31.
    EXPECT_EQ(FramePicture(image, 0), Composite(Black(w, h), {-1, 0}, Piece(QStringLiteral("F")), {w - 1, 0}));
}

TEST_F(AddMessageTest, SignWithoutPixelsGetsNoFrame)
{
    for (auto [width, height] : {std::pair{0, 8}, std::pair{32, 0}, std::pair{0, 0}})
        for (bool animate : {false, true})
            for (const char* effect : {"Rotate", "Hold", "Flash", "Wipe up", "Roll right"}) {
                SetSign(width, height);
                settings.animate = animate;
                Add(Line(QLatin1String(effect), QStringLiteral("F")));
                EXPECT_EQ(image.FrameCount(), 0) << width << 'x' << height << ' ' << effect;
                // The line is still checked on a sign without pixels, so a bad size raises there
                // as well.
                QString bad = Line(QLatin1String(effect), QStringLiteral("F"));
                bad.replace(24, 4, QStringLiteral("  x "));
                EXPECT_THROW(Add(bad), std::invalid_argument);
            }
}

} // namespace
} // namespace render
