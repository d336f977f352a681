// The real program on a private X server, driven as a user drives it: a message typed, the
// preview still and playing, Save through the file dialog. The file is compared byte for byte
// with what the renderer and the writer make in this process and with what `marquell render`
// writes, and read back by giflib; the preview strip is read back from the server's screen.
#include "support_e2e_xwd.h"

#include "sign/FontSource.h"
#include "sign/Names.h"
#include "gif/GIFImage.h"
#include "render/Renderer.h"
#include "support/XServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app::testing {
namespace {

// FramePicture, DecodedPicture, Art and ReadPreview all index a picture as y * SignWidth + x, so
// these two constants fix the layout as well as the size: 32 * 8 = 256 entries, with pixel (3, 2)
// at 2 * 32 + 3 = 67.
constexpr int SignWidth = 32;  // pixels: the default 4 by 1 panels
constexpr int SignHeight = 8;
constexpr int Delay = 5;       // hundredths of a second, DelayEdit's default
constexpr int StartSize = 6;   // points
// The picture scaled proportionally into Image (768 x 128): min(768 / 32, 128 / 8).
constexpr int LedScale = 16;

// Places in the window's client area at 96 dpi.
const QPoint ImageOrigin(1, 1);                                // Image inside Panel1, at (0, 0)
// Works out to (42, 402) from the client area's corner. The mouse is moved in screen coordinates,
// so the window's position is added before each click.
const QPoint AnimateCheckBoxPoint(17 + 17 + 8, 370 + 24 + 8);  // on its box, inside GroupBox1
// Integer division rounds the halves down, which gives (678 + 37, 324 + 12) = (715, 336), well
// inside the 75 x 25 button.
const QPoint SaveButtonCentre(678 + 75 / 2, 324 + 25 / 2);

const QString StartText = QStringLiteral("Enter message text here and use the Animate checkbox to preview it");
const QString Message = QStringLiteral("Hello LED 42");
const QString SavedName = QStringLiteral("message.gif");

// Limit for each wait on the program, not for the whole test. A step that succeeds early costs
// only as long as it took.
constexpr int StepTimeoutMs = 15000;

// Colours of the sign's W x H pixels, rows top to bottom.
using LedPicture = std::vector<QRgb>;

// Draws a picture for failure messages: black is '.', white '#', and a colour the sign should not
// have shows as '?'. The picture must hold all 256 entries, because they are indexed without a
// check.
QString Art(const LedPicture& picture)
{
    QString art;
    for (int y = 0; y < SignHeight; ++y) {
        for (int x = 0; x < SignWidth; ++x) {
            const QRgb c = picture[size_t(y * SignWidth + x)];
            art += QLatin1Char(c == qRgb(0, 0, 0) ? '.' : c == qRgb(255, 255, 255) ? '#' : '?');
        }
        art += QLatin1Char('\n');
    }
    return art;
}

// Compares whole QRgb values, alpha included, so the fully transparent value MapColor gives for a
// bad index does not pass as black. An empty picture counts as black.
bool AllBlack(const LedPicture& picture)
{
    return std::all_of(picture.begin(), picture.end(), [](QRgb c) { return c == qRgb(0, 0, 0); });
}

// ---- What the program should produce, made here by the same renderer and writer ----

QStringList InstalledPreferredFonts()
{
    // The result keeps the order of PreferredFonts and its spelling of the names, not the order or
    // spelling of the font source. Build relies on this order, since it takes the first entry as
    // the message's font.
    const QStringList installed = sign::FontSource::Installed().families();
    QStringList fonts;
    for (const QString& font : sign::PreferredFonts)
        if (installed.contains(font, Qt::CaseInsensitive))
            fonts << font;
    return fonts;
}

// The preview picture of a build with the window's defaults and the text in Edit.
std::unique_ptr<gif::TGIFImage> Build(const QStringList& fonts, const QString& text, bool animate)
{
    render::RenderSettings settings;
    settings.vertical = true;
    settings.animate = animate;
    settings.shift8 = false;
    settings.delay = Delay;
    // value(0) gives an empty name for an empty list instead of failing, so the test asserts that
    // a preferred font is installed before anything is built.
    const render::Message message{render::Rotate, fonts.value(0), StartSize, render::Regular, text};
    gif::TGIFImage built;
    built.SetScreenWidth(SignWidth);
    built.SetScreenHeight(SignHeight);
    render::AddMessage(built, render::PrepareMessage(message), settings);
    // CheckDecodedFile depends on the frames sharing one colour table: it requires a global table
    // and rejects a local one on any frame.
    built.UnifyColorMaps();
    auto picture = std::make_unique<gif::TGIFImage>();
    picture->CopyFrom(&built);
    return picture;
}

// Starts from a black sign and lays the frame over it at its Left and Top, so pixels the frame
// does not cover stay black. There is no clipping: the frame must fit within the 32 x 8 sign, or
// the index runs into another row or past the end.
LedPicture FramePicture(const gif::TGIFImage& image, int index)
{
    const gif::TGIFSubImage& frame = image.FrameAt(index);
    const gif::TGIFColorMap& map = frame.ActiveColorMap();
    LedPicture picture(size_t(SignWidth * SignHeight), qRgb(0, 0, 0));
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            const surface::Color c = map.Entry(frame.Data()[size_t(y * frame.Width() + x)]);
            picture[size_t((frame.Top() + y) * SignWidth + frame.Left() + x)] = qRgb(c.r, c.g, c.b);
        }
    return picture;
}

QByteArray FileBytes(gif::TGIFImage& image)
{
    gif::MemoryStream stream;
    image.SaveToStream(stream);
    // This constructor copies the bytes, so the result stays valid after the local stream is gone.
    return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), qsizetype(stream.Size()));
}

// Everything the program is measured against, computed once before it starts. The pictures are
// compared with the screen and with giflib's decoding, the bytes with the saved file.
struct Expected {
    LedPicture startStill;                // the start-up text, not animated
    LedPicture still;                     // Message, not animated
    std::vector<LedPicture> animation;    // Message, animated
    QByteArray file;                      // the animated picture as Save writes it
};

Expected Expect(const QStringList& fonts)
{
    Expected e;
    e.startStill = FramePicture(*Build(fonts, StartText, false), 0);
    e.still = FramePicture(*Build(fonts, Message, false), 0);
    // The frames and the file bytes come from the same built picture, so the decoded file can be
    // compared frame by frame with animation.
    const auto animated = Build(fonts, Message, true);
    for (int i = 0; i < animated->FrameCount(); ++i)
        e.animation.push_back(FramePicture(*animated, i));
    e.file = FileBytes(*animated);
    return e;
}

// ---- The X tools ----

struct ToolRun {
    // Stays false both when the tool cannot be started and when it overruns its time. ok() needs
    // this as well as the exit code, because a process that never ran can still report exit code
    // 0.
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString command;

    bool ok() const { return finished && exitCode == 0; }
    std::string Describe() const
    {
        // Each stream is cut to its first 2000 bytes. This matters most for xwd, whose standard
        // output is a whole screen dump.
        return (command + (finished ? QStringLiteral(" exited with %1").arg(exitCode) : QStringLiteral(" timed out")) +
                QStringLiteral("; stdout: \"") + QString::fromLocal8Bit(out.left(2000)).trimmed() +
                QStringLiteral("\"; stderr: \"") + QString::fromLocal8Bit(err.left(2000)).trimmed() +
                QStringLiteral("\""))
            .toStdString();
    }
};

class XTools {
public:
    explicit XTools(QProcessEnvironment env) : env_(std::move(env)) {}

    // Blocks until the tool ends, with separate limits for starting (5 s) and running (timeoutMs).
    // A tool that overruns is killed and waited for, so it is no longer running when the local
    // QProcess is destroyed. A crash or kill gives exit code -1.
    ToolRun Run(const QString& program, const QStringList& args, int timeoutMs = 10000) const
    {
        ToolRun run;
        run.command = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
        QProcess process;
        process.setProcessEnvironment(env_);
        process.start(program, args);
        run.finished = process.waitForStarted(5000) && process.waitForFinished(timeoutMs);
        if (!run.finished) {
            process.kill();
            process.waitForFinished(2000);
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // Uses Run's default limit of 10 s. The queries below use this and interpret the output
    // themselves, while Do turns a failed run into an assertion message holding the command and
    // its output.
    ToolRun Xdotool(const QStringList& args) const { return Run(QStringLiteral("xdotool"), args); }

    ::testing::AssertionResult Do(const QStringList& args) const
    {
        const ToolRun run = Xdotool(args);
        if (run.ok())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << run.Describe();
    }

    // The visible windows whose name matches the pattern; the last xdotool run in *last.
    QStringList Windows(const QString& namePattern, ToolRun* last) const
    {
        *last = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         namePattern});
        // xdotool prints one window id per line, and skipping empty parts drops the piece after
        // the last newline. A search that finds nothing gives an empty list, which callers treat
        // as "not yet" while polling.
        return QString::fromLocal8Bit(last->out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString WindowName(const QString& window, ToolRun* last) const
    {
        *last = Xdotool({QStringLiteral("getwindowname"), window});
        // Removes only the one newline xdotool adds. Trimming would also eat spaces that belong to
        // the title, and the title is compared exactly.
        return QString::fromUtf8(last->out).chopped(last->out.endsWith('\n') ? 1 : 0);
    }

    // Position on the screen and size; nothing when xdotool does not report them.
    std::optional<QRect> Geometry(const QString& window, ToolRun* last) const
    {
        *last = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        const QString out = QString::fromLocal8Bit(last->out);
        // Finds one NAME=number line of the --shell output, for example "X=10" gives 10. The
        // multiline option lets ^ and $ match at each line; without it a name could match only at
        // the start of the whole output. The sign is optional because a window may lie left of or
        // above the screen's corner.
        auto field = [&](const char* name) {
            const auto m = QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(name)),
                                              QRegularExpression::MultilineOption)
                               .match(out);
            return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
        };
        const auto x = field("X"), y = field("Y"), w = field("WIDTH"), h = field("HEIGHT");
        // One missing field voids the whole result, so callers never see a rectangle with made-up
        // parts.
        if (!last->ok() || !x || !y || !w || !h)
            return std::nullopt;
        return QRect(*x, *y, *w, *h);
    }

    ::testing::AssertionResult Click(QPoint screen) const
    {
        // Moving and clicking go in one xdotool command, so the pointer is in place before button
        // 1 is pressed. The point is in screen coordinates.
        return Do({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
    }

    // The whole screen; nothing and the reason in *error when it cannot be read.
    XwdImage Screenshot(QString* error) const
    {
        // Without an output file named, xwd writes the dump to standard output, which Run collects
        // in run.out for parsing.
        const ToolRun run = Run(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
        if (!run.ok()) {
            *error = QString::fromStdString(run.Describe());
            return {};
        }
        return XwdImage::Parse(run.out, error);
    }

private:
    QProcessEnvironment env_;
};

// Calls done until it returns true or timeoutMs pass; whether it did.
template <class Done>
bool Poll(int timeoutMs, Done done)
{
    // The deadline is checked after done, so done runs at least once even with a timeout of 0. A
    // slow call is not interrupted: the wait can exceed timeoutMs by the length of the last call
    // plus the 50 ms pause.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

// ---- The preview strip on the screen ----

// The LEDs of the preview: the centre of each LED's block, every block required to be one
// colour (nearest-neighbour scaling, no smoothing). Nothing and the reason in *error otherwise.
std::optional<LedPicture> ReadPreview(const XwdImage& shot, QPoint client, QString* error)
{
    const QPoint origin = client + ImageOrigin;
    // Checks the whole strip at once, so the loops below need no bounds checks. It is 32 * 16 =
    // 512 by 8 * 16 = 128 pixels; with the window at (0, 0) it spans x 1 to 512 and y 1 to 128.
    if (origin.x() < 0 || origin.y() < 0 || origin.x() + SignWidth * LedScale > shot.width() ||
        origin.y() + SignHeight * LedScale > shot.height()) {
        *error = QStringLiteral("preview at (%1, %2) is not inside the %3 x %4 screen")
                     .arg(origin.x())
                     .arg(origin.y())
                     .arg(shot.width())
                     .arg(shot.height());
        return std::nullopt;
    }
    LedPicture leds(size_t(SignWidth * SignHeight));
    for (int ly = 0; ly < SignHeight; ++ly)
        for (int lx = 0; lx < SignWidth; ++lx) {
            // Each LED covers a 16 x 16 block. LED (3, 2) starts 48 pixels right of and 32 below
            // the origin, and its centre sample is 8 further each way, at (56, 40).
            const int left = origin.x() + lx * LedScale, top = origin.y() + ly * LedScale;
            const QRgb centre = shot.pixel(left + LedScale / 2, top + LedScale / 2);
            leds[size_t(ly * SignWidth + lx)] = centre;
            // Checking all 256 pixels of the block, not just the centre, catches smoothing, a
            // wrong scale or a shifted picture, which would mix colours near the block's edges.
            for (int y = top; y < top + LedScale; ++y)
                for (int x = left; x < left + LedScale; ++x)
                    if (shot.pixel(x, y) != centre) {
                        *error = QStringLiteral("LED (%1, %2) is not one colour: screen pixel (%3, %4) is #%5, its "
                                                "centre #%6")
                                     .arg(lx)
                                     .arg(ly)
                                     .arg(x)
                                     .arg(y)
                                     .arg(shot.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(centre & 0xFFFFFF, 6, 16, QLatin1Char('0'));
                        return std::nullopt;
                    }
        }
    return leds;
}

// Reads the preview of one window at a fixed place. It keeps a reference to the XTools, which must
// outlive it, and the client corner found once at the start, so the window must not move while it
// is in use.
class Screen {
public:
    Screen(const XTools& x, QPoint client) : x_(x), client_(client) {}

    // Reads the preview once; false with the reason kept for Why() when it cannot.
    bool Read(LedPicture* leds)
    {
        // On failure *leds is left as it was, so a caller still holds the last good reading. why_
        // is not cleared by a success, so Why() may give the reason of an earlier failed read.
        const XwdImage shot = x_.Screenshot(&why_);
        if (shot.isNull())
            return false;
        std::optional<LedPicture> read = ReadPreview(shot, client_, &why_);
        if (!read)
            return false;
        *leds = *read;
        return true;
    }

    // Waits until the preview shows picture in `times` reads in a row spanning at least
    // minimumSpanMs, so that a playing animation passing through it does not count.
    ::testing::AssertionResult WaitFor(const LedPicture& picture, const char* what, int times = 1,
                                       int minimumSpanMs = 0)
    {
        LedPicture last;
        int run = 0;
        QDeadlineTimer span;
        const bool shown = Poll(StepTimeoutMs, [&] {
            // A failed read counts like a wrong picture and starts the series again. Reads of the
            // right picture must follow each other without a gap.
            if (!Read(&last) || last != picture) {
                run = 0;
                return false;
            }
            // The span starts at the first match of a series. With the defaults (1, 0) that first
            // match is enough. With (3, 300) at least three matches are needed, the last no less
            // than 300 ms after the first; an animation frame with a delay of 5 hundredths is
            // meant to last only 50 ms.
            if (run++ == 0)
                span.setRemainingTime(minimumSpanMs);
            return run >= times && span.hasExpired();
        });
        if (shown)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "the preview does not show " << what << " (white #, black .):\n"
                                                     << Art(picture).toStdString();
        // Read fills last only on success, so an empty picture means that no read worked during
        // the whole wait.
        if (last.empty())
            failure << "the screen could not be read: " << why_.toStdString();
        else
            failure << "it shows:\n" << Art(last).toStdString();
        return failure << Kept();
    }

    const QString& Why() const { return why_; }

    // The screen now, kept as a file for a failure message.
    std::string Kept()
    {
        // Uses its own error text so that why_ keeps the reason for the failure being reported.
        // The screen is captured anew here, so the kept image can be slightly later than the
        // reading that failed.
        QString error;
        const XwdImage shot = x_.Screenshot(&error);
        if (shot.isNull())
            return "\n(the screen could not be read: " + error.toStdString() + ")";
        QImage image(shot.width(), shot.height(), QImage::Format_RGB32);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                image.setPixel(x, y, shot.pixel(x, y));
        // Saved in the system's temporary folder, not in the test's own, which is deleted at the
        // end. The process id and the counter keep the names of parallel runs and of several
        // failures apart.
        const QString path = QDir::temp().filePath(
            QStringLiteral("marquell-e2e-%1-%2.png").arg(QCoreApplication::applicationPid()).arg(++kept_));
        if (!image.save(path))
            return "\n(the screen could not be kept in " + path.toStdString() + ")";
        return "\nthe screen (window's client area at " + std::to_string(client_.x()) + ", " +
               std::to_string(client_.y()) + ") is kept in " + path.toStdString();
    }

private:
    const XTools& x_;
    QPoint client_;
    QString why_;
    int kept_ = 0;
};

// ---- The saved file as giflib reads it ----

struct GifCloser {
    // Lets unique_ptr close the file on each way out of CheckDecodedFile, including a failed
    // ASSERT. The close error is dropped, since the contents have been checked by then.
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

QRgb MapColor(const ColorMapObject* map, int index)
{
    // Returns a colour with alpha 0, while qRgb always sets alpha to 255. A missing table or an
    // index out of range therefore matches no expected colour, instead of passing as black.
    if (!map || index < 0 || index >= map->ColorCount)
        return qRgba(0, 0, 0, 0);
    const GifColorType c = map->Colors[index];
    return qRgb(c.Red, c.Green, c.Blue);
}

LedPicture DecodedPicture(const GifFileType* gif, const SavedImage& frame)
{
    LedPicture picture(size_t(SignWidth * SignHeight), qRgb(0, 0, 0));
    const GifImageDesc& d = frame.ImageDesc;
    // A frame's own colour table takes precedence over the global one, as in the GIF format.
    // Pixels beyond the sign are dropped, so an oversized frame cannot write outside the picture;
    // its size is checked separately.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
            if (d.Left + x < SignWidth && d.Top + y < SignHeight)
                picture[size_t((d.Top + y) * SignWidth + d.Left + x)] =
                    MapColor(map, frame.RasterBits[size_t(y * d.Width + x)]);
    return picture;
}

// Columns 1..W-1 of one frame against columns 0..W-2 of the next: the strip moved one pixel.
bool MovedOneLeft(const LedPicture& before, const LedPicture& after)
{
    // For the 32-wide sign this compares after[0] with before[1] up to after[30] with before[31].
    // Column 31 of the later frame is left out because new content enters there.
    for (int y = 0; y < SignHeight; ++y)
        for (int x = 0; x + 1 < SignWidth; ++x)
            if (after[size_t(y * SignWidth + x)] != before[size_t(y * SignWidth + x + 1)])
                return false;
    return true;
}

// Returns void because the ASSERT macros leave the function with a plain return. A fatal failure
// ends only this check: the test is marked failed, but the calling test continues with its next
// step.
void CheckDecodedFile(const QString& path, const Expected& expected)
{
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(QFile::encodeName(path).constData(), &error));
    ASSERT_TRUE(gif) << "giflib cannot open the file: " << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK) << "giflib cannot read the file: " << GifErrorString(gif->Error);

    EXPECT_EQ(gif->SWidth, SignWidth);
    EXPECT_EQ(gif->SHeight, SignHeight);
    ASSERT_NE(gif->SColorMap, nullptr) << "no global colour table";
    EXPECT_EQ(gif->SColorMap->ColorCount, 2);
    // A set makes the order of the two entries irrelevant, while two equal entries would leave one
    // element and fail the comparison.
    const std::set<QRgb> colors = {MapColor(gif->SColorMap, 0), MapColor(gif->SColorMap, 1)};
    EXPECT_EQ(colors, (std::set<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));

    // Rotate moves the strip one pixel per frame (step 1): from its blank left margin, the text
    // entering at the right edge, to its blank right margin.
    ASSERT_EQ(gif->ImageCount, int(expected.animation.size()));
    // Must be fatal, because the still frame comparison after the loop indexes frames[32]. With a
    // margin of 32 columns on each side, even a text one column wide needs more than 64 frames.
    ASSERT_GT(gif->ImageCount, 2 * SignWidth) << "fewer frames than two margins of the sign's width";
    std::vector<LedPicture> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        EXPECT_EQ(frame.ImageDesc.Left, 0);
        EXPECT_EQ(frame.ImageDesc.Top, 0);
        EXPECT_EQ(frame.ImageDesc.Width, SignWidth);
        EXPECT_EQ(frame.ImageDesc.Height, SignHeight);
        EXPECT_EQ(frame.ImageDesc.ColorMap, nullptr) << "a local colour table";
        EXPECT_FALSE(frame.ImageDesc.Interlace);

        // The first frame: the looping extension (NETSCAPE2.0, sub-block 1 with loop count 0),
        // then its graphic control extension; every later frame: one graphic control extension.
        std::vector<const ExtensionBlock*> blocks;
        for (int b = 0; b < frame.ExtensionBlockCount; ++b)
            blocks.push_back(&frame.ExtensionBlocks[b]);
        // The first frame carries three blocks, with its control block at index 2; later frames
        // carry one, at index 0. The count is asserted before any block is indexed.
        const size_t controlAt = i == 0 ? 2 : 0;
        ASSERT_EQ(blocks.size(), controlAt + 1);
        if (i == 0) {
            EXPECT_EQ(blocks[0]->Function, APPLICATION_EXT_FUNC_CODE);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(blocks[0]->Bytes), blocks[0]->ByteCount),
                      QByteArray("NETSCAPE2.0"));
            EXPECT_EQ(blocks[1]->Function, CONTINUE_EXT_FUNC_CODE);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(blocks[1]->Bytes), blocks[1]->ByteCount),
                      QByteArray("\x01\x00\x00", 3));
        }
        ASSERT_EQ(blocks[controlAt]->Function, GRAPHICS_EXT_FUNC_CODE);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifExtensionToGCB(blocks[controlAt]->ByteCount, blocks[controlAt]->Bytes, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, Delay);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        EXPECT_EQ(control.DisposalMode, DISPOSAL_UNSPECIFIED);

        // The decoded frames are kept because the check below needs the previous one and the
        // checks after the loop need the first, the last and number 32.
        frames.push_back(DecodedPicture(gif.get(), frame));
        EXPECT_EQ(frames.back(), expected.animation[size_t(i)]) << "giflib reads:\n"
                                                                 << Art(frames.back()).toStdString() << "expected:\n"
                                                                 << Art(expected.animation[size_t(i)]).toStdString();
        if (i > 0) {
            EXPECT_TRUE(MovedOneLeft(frames[size_t(i - 1)], frames.back()))
                << "not the previous frame moved one pixel left:\n"
                << Art(frames[size_t(i - 1)]).toStdString() << "then\n"
                << Art(frames.back()).toStdString();
        }
    }
    // Frame 0 shows only the left margin. As that margin is as wide as the sign and each frame
    // moves one pixel, the text's first column reaches the left edge at frame 32.
    EXPECT_TRUE(AllBlack(frames.front())) << Art(frames.front()).toStdString();
    EXPECT_TRUE(AllBlack(frames.back())) << Art(frames.back()).toStdString();
    // The window over the text's first W columns is the still frame.
    EXPECT_EQ(frames[SignWidth], expected.still) << "frame " << SignWidth << ":\n"
                                                 << Art(frames[SignWidth]).toStdString() << "still frame:\n"
                                                 << Art(expected.still).toStdString();
}

// Describes two byte strings by their sizes and the first offset where they differ. If one is the
// start of the other, that offset is the shorter length. Up to 24 bytes are shown, starting 8
// before the difference: for offset 100 those are 92 to 115, for offset 3 they start at 0.
std::string FirstDifference(const QByteArray& actual, const QByteArray& expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 8);
    return QStringLiteral("%1 bytes written, %2 expected; first difference at offset %3: written %4, expected %5")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(QString::fromLatin1(actual.mid(from, 24).toHex(' ')))
        .arg(QString::fromLatin1(expected.mid(from, 24).toHex(' ')))
        .toStdString();
}

// The program, ended with the test. Its output goes to a file, so that a full pipe never
// blocks it.
class Program {
public:
    Program(const QProcessEnvironment& env, const QString& workingDirectory)
        : log_(QDir(workingDirectory).filePath(QStringLiteral("program.log")))
    {
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(workingDirectory);
        // Standard output truncates the log and standard error appends to it, so both streams end
        // up in one file.
        process_.setStandardOutputFile(log_);
        process_.setStandardErrorFile(log_, QIODevice::Append);
        process_.start(QStringLiteral(MARQUELL_PROGRAM), {});
    }
    ~Program()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        // Asks the program to end first and kills it only if it is still there after 5 s. Waiting
        // after the kill keeps the process from outliving the test's display and folder.
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() { return process_.waitForStarted(10000); }
    bool Running() const { return process_.state() == QProcess::Running; }
    std::string Output() const
    {
        QFile log(log_);
        // Only the last 4000 bytes are kept, where the reason for an exit is likeliest to be. A
        // log that cannot be opened gives an empty text.
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll().right(4000) : QByteArray();
        return (QStringLiteral("program %1, exit code %2; its output: \"")
                    .arg(Running() ? QStringLiteral("running") : QStringLiteral("ended"))
                    .arg(process_.exitCode()) +
                QString::fromLocal8Bit(text).trimmed() + QStringLiteral("\""))
            .toStdString();
    }

private:
    QString log_;
    QProcess process_;
};

// Runs the steps in a fixed order, each waiting for a visible result before the next input:
// start-up text, typed message, playing, still again, save, then the file. Xvfb or xdotool missing
// skips the test, while a missing xwd, program or font fails it.
TEST(EndToEndTest, TypedMessageIsPreviewedPlayedAndSavedAsTheAnimation)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty()) << "xwd (x11-apps) is not installed";
    ASSERT_TRUE(QFileInfo(QStringLiteral(MARQUELL_PROGRAM)).isExecutable()) << MARQUELL_PROGRAM;

    const QStringList fonts = InstalledPreferredFonts();
    ASSERT_FALSE(fonts.isEmpty()) << "no preferred font is installed";
    const Expected expected = Expect(fonts);
    // These two checks give the later waits their meaning. If the message's still frame equalled
    // the start-up picture, the wait after typing would succeed without a key having arrived; if
    // it were black, an empty preview would pass.
    ASSERT_FALSE(AllBlack(expected.still)) << "the message lights no LED in " << fonts.first().toStdString();
    ASSERT_NE(expected.still, expected.startStill);

    // Declared before the folder and the program, and locals are destroyed in reverse order. The
    // program therefore ends first, then the folder holding its log is removed, and the display
    // goes last.
    XServer server(xvfb, QStringLiteral("1024x768x24"));
    ASSERT_GE(server.display(), 0) << "Xvfb did not start";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // XDG_RUNTIME_DIR must be accessible to its owner alone, so group and others get no rights.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A folder of its own, because the listing after the save must contain the saved file and
    // nothing else. The log and the runtime folder lie beside it in the work folder.
    const QString saveDir = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(saveDir));
    const QString savePath = QDir(saveDir).filePath(SavedName);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.displayName());
    // Overrides any platform set in the caller's environment, so the window opens on the private X
    // server, where the X tools can find it.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const XTools x(env);

    Program program(env, work.path());
    ASSERT_TRUE(program.Started()) << program.Output();

    // The window, named with the title alone, at the top level of a screen without a window
    // manager: its client area starts at its position.
    ToolRun last;
    QStringList windows;
    ASSERT_TRUE(Poll(StepTimeoutMs, [&] {
        windows = x.Windows(QStringLiteral("^Marquell"), &last);
        return !windows.isEmpty() || !program.Running();
    })) << "no window named Marquell appeared; last: "
        << last.Describe() << "; " << program.Output();
    ASSERT_TRUE(program.Running()) << program.Output();
    ASSERT_EQ(windows.size(), 1) << "another program shows its window on display " << server.displayName().toStdString()
                                 << ", which should be ours alone; " << last.Describe();
    const QString window = windows.first();
    EXPECT_EQ(x.WindowName(window, &last), sign::TitlePrefix) << last.Describe();
    const std::optional<QRect> geometry = x.Geometry(window, &last);
    ASSERT_TRUE(geometry) << last.Describe();
    // The click points and the LED scale are fixed pixel numbers for one layout. Another width
    // would mean the window is laid out differently and those numbers no longer fit it.
    EXPECT_EQ(geometry->width(), 770) << last.Describe();
    const QPoint client = geometry->topLeft();

    Screen screen(x, client);
    // Seeing the right picture shows that the window is drawn and its preview built before any key
    // is sent.
    ASSERT_TRUE(screen.WaitFor(expected.startStill, "the start-up text's still frame"));

    // Edit has the focus: replace its text.
    ASSERT_TRUE(x.Do({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
    // Selects all the text, so the first typed character replaces it and the message does not end
    // up inside the start-up text.
    ASSERT_TRUE(x.Do({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    // A pause of 30 ms between keys spreads the 12 characters over roughly a third of a second.
    ASSERT_TRUE(x.Do({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), Message}));
    ASSERT_TRUE(screen.WaitFor(expected.still, "the message's still frame"));

    // Animate on: the preview plays, through frames of the animation.
    ASSERT_TRUE(x.Click(client + AnimateCheckBoxPoint));
    std::set<int> seen;
    LedPicture shown;
    const bool plays = Poll(StepTimeoutMs, [&] {
        if (!screen.Read(&shown))
            return false;
        // find gives the first equal frame, so the identical blank frames at both ends count as
        // one index. The still frame is left out because it is also what an idle preview shows.
        // Two different indices prove that the picture changes; screenshots may miss frames, so
        // their order is not checked.
        const auto at = std::find(expected.animation.begin(), expected.animation.end(), shown);
        if (at != expected.animation.end() && shown != expected.still)
            seen.insert(int(at - expected.animation.begin()));
        return seen.size() >= 2;
    });
    ASSERT_TRUE(plays) << "the preview does not play the animation; frames recognised: " << seen.size()
                       << "; last read:\n"
                       << Art(shown).toStdString() << screen.Why().toStdString() << screen.Kept();

    // Animate off again: Save must build the animation for the file by itself.
    ASSERT_TRUE(x.Click(client + AnimateCheckBoxPoint));
    // One matching read is not enough here, because the still frame is also frame 32 of the
    // animation and a preview still playing would pass through it.
    ASSERT_TRUE(screen.WaitFor(expected.still, "the still frame after Animate is cleared", 3, 300));

    ASSERT_TRUE(x.Click(client + SaveButtonCentre));
    QStringList dialogs;
    ASSERT_TRUE(Poll(StepTimeoutMs, [&] {
        dialogs = x.Windows(QStringLiteral("Save"), &last);
        return !dialogs.isEmpty() || !program.Running();
    })) << "no save dialog appeared; last: "
        << last.Describe() << screen.Kept();
    ASSERT_TRUE(program.Running()) << program.Output();
    ASSERT_EQ(dialogs.size(), 1) << last.Describe();
    ASSERT_TRUE(x.Do({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialogs.first()}));
    // Typing the absolute path makes the result independent of the folder the dialog happens to
    // open in.
    ASSERT_TRUE(x.Do({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), savePath}));
    ASSERT_TRUE(x.Do({QStringLiteral("key"), QStringLiteral("Return")}));

    QString title;
    ASSERT_TRUE(Poll(StepTimeoutMs, [&] {
        // The title is the sign that the save has finished: it is the bare prefix until then and
        // gains the file's path afterwards. Reading the file before this change could find it
        // absent or incomplete.
        title = x.WindowName(window, &last);
        return title != sign::TitlePrefix || !program.Running();
    })) << "the title did not change after the save; last: "
        << last.Describe() << "; files in the folder: "
        << QDir(saveDir).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString() << screen.Kept();
    EXPECT_EQ(title, sign::TitlePrefix + savePath);

    QFile saved(savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << savePath.toStdString() << ": " << saved.errorString().toStdString();
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes, expected.file) << FirstDifference(bytes, expected.file);
    // The Hidden filter also lists names beginning with a dot, so a leftover temporary file with
    // such a name is noticed too.
    EXPECT_EQ(QDir(saveDir).entryList(QDir::Files | QDir::Hidden), QStringList{SavedName})
        << "files besides the saved one are left in its folder";
    CheckDecodedFile(savePath, expected);

    // The command line, with no display at all, writes the same file for the same message.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    // Taken out of the inherited environment, so the command cannot fall back on the caller's own
    // display or platform setting.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(QLatin1String(name));
    const QString rendered = work.filePath(QStringLiteral("rendered.gif"));
    // Only the text and the output path are given, so a match also shows that the command's
    // defaults for font, size and delay agree with the window's.
    const ToolRun render = XTools(noDisplay).Run(
        QStringLiteral(MARQUELL_PROGRAM),
        {QStringLiteral("render"), QStringLiteral("--text"), Message, QStringLiteral("-o"), rendered});
    ASSERT_TRUE(render.ok()) << render.Describe();
    QFile renderedFile(rendered);
    ASSERT_TRUE(renderedFile.open(QIODevice::ReadOnly)) << rendered.toStdString();
    const QByteArray renderedBytes = renderedFile.readAll();
    EXPECT_EQ(renderedBytes, bytes) << FirstDifference(renderedBytes, bytes);

    // Animate restored: the still frame again, and it stays.
    EXPECT_TRUE(screen.WaitFor(expected.still, "the still frame after the save", 3, 300));
    EXPECT_TRUE(program.Running()) << program.Output();
}

} // namespace
} // namespace app::testing
