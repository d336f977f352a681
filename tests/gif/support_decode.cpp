/*
 * Decodes GIF bytes held in memory with giflib, Pillow, giftopnm and ImageMagick, and checks the
 * giflib and Pillow results against a TGIFImage. giflib runs in the process through a memory
 * reader; the others run as child processes that take the file on standard input and answer on
 * standard output, as text from the Pillow script and as netpbm images from the other two. A
 * decoder that cannot start or rejects the file adds a test failure and yields an empty result, so
 * callers compare frame counts before they index frames. The giflib check comes first, and a fatal
 * failure there ends the comparison before Pillow is started. Two helpers stand beside this: one
 * replays giflib's frames onto a screen, the other builds a small file around raw image data.
 */
#include "support_decode.h"

#include "support_model.h"

#include "gif/GIFImage.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

using surface::Color;

namespace {

struct MemoryReader {
    // Borrowed: the vector must outlive the giflib handle that reads from it.
    const std::vector<uint8_t>* bytes;
    // Never passes the vector's size, because each read advances by no more than what is left; the
    // subtraction in ReadFromMemory relies on that.
    size_t position = 0;
};

// Returns a short count at the end of the data, which giflib takes as a read error. With 10 bytes
// left, a request for 16 copies 10 and returns 10, and the next request returns 0.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const size_t n = std::min(size_t(count), reader->bytes->size() - reader->position);
    std::memcpy(buffer, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return int(n);
}

// A null table gives an empty vector, which is how ComposeGiflibFrames recognises a frame without
// a table of its own.
std::vector<surface::Color> ColorsOf(const ColorMapObject* map)
{
    std::vector<surface::Color> colors;
    if (map != nullptr)
        for (int i = 0; i < map->ColorCount; ++i)
            colors.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colors;
}

// Loop count of a NETSCAPE2.0 / ANIMEXTS1.0 block: the application block is followed by its
// data sub-blocks as continuation records.
std::optional<int> LoopCountOf(const SavedImage& image)
{
    // Stops one block before the last, since a match needs a following block to hold its data.
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        // The length is tested before the comparison below, which reads 11 bytes.
        if (block.Function != APPLICATION_EXT_FUNC_CODE || block.ByteCount != 11)
            continue;
        if (std::memcmp(block.Bytes, "NETSCAPE2.0", 11) != 0 && std::memcmp(block.Bytes, "ANIMEXTS1.0", 11) != 0)
            continue;
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        // The low three bits of the first byte name the kind of sub-block, and 1 is the loop
        // count. The count follows low byte first: 01 2C 01 gives 0x2C + 0x100 = 300.
        if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount >= 3 && (data.Bytes[0] & 7) == 1)
            return data.Bytes[1] | data.Bytes[2] << 8;
    }
    return std::nullopt;
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    // Two digits make one byte, so "0AFF" gives 10 and 255, and an odd last digit is dropped. A
    // pair such as "zz" makes std::stoi throw.
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

// Reads the images a netpbm writer put one after another: raw PBM (P4), PGM (P5) and PPM (P6),
// 8 bits per sample.
std::vector<NetpbmFrame> ParseNetpbm(const QByteArray& bytes)
{
    std::vector<NetpbmFrame> frames;
    qsizetype at = 0;
    // Comments are skipped up to their newline, which the next round takes as ordinary space.
    const auto skipSpace = [&] {
        while (at < bytes.size() && (std::isspace(uchar(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
    };
    // Stops on the first byte that is no digit and leaves it unread; the step to the raster below
    // depends on that. Without digits the result is 0.
    const auto number = [&] {
        skipSpace();
        int value = 0;
        while (at < bytes.size() && std::isdigit(uchar(bytes[at])))
            value = value * 10 + (bytes[at++] - '0');
        return value;
    };
    // A byte other than 'P' where an image should begin ends the loop and is reported as left over
    // at the end.
    while (at + 2 <= bytes.size() && bytes[at] == 'P') {
        const char kind = bytes[at + 1];
        at += 2;
        NetpbmFrame frame;
        frame.width = number();
        frame.height = number();
        // A P4 header has no maximum value. The test of the kind must come first, or number()
        // would swallow bytes of the raster.
        if (kind != '4' && number() != 255) {
            ADD_FAILURE() << "netpbm image with a sample depth other than 8 bits";
            return frames;
        }
        // Exactly one byte is skipped, because the first raster byte may itself have the value of
        // a blank or newline.
        ++at;  // the single blank before the raster
        // Reads zero past the end, so a truncated raster still fills its frame; the check after
        // the loop then fails, because the position has gone beyond the data.
        const auto sample = [&](qsizetype i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (kind == '4') {
                    // Rows are padded to whole bytes and the leftmost pixel is the highest bit. At
                    // width 10 a row takes 2 bytes, so pixel x = 9, y = 1 is in byte 2 * 1 + 1 = 3
                    // under mask 0x80 >> 1 = 0x40. A set bit is black.
                    const bool set = sample(at + (frame.width + 7) / 8 * y + x / 8) & (0x80 >> (x % 8));
                    frame.rgb.push_back(set ? Color{0, 0, 0} : Color{255, 255, 255});
                } else if (kind == '5') {
                    const uint8_t v = sample(at + qsizetype(y) * frame.width + x);
                    frame.rgb.push_back({v, v, v});
                } else {
                    const qsizetype p = at + 3 * (qsizetype(y) * frame.width + x);
                    frame.rgb.push_back({sample(p), sample(p + 1), sample(p + 2)});
                }
            }
        }
        const qsizetype rowBytes = kind == '4' ? (frame.width + 7) / 8 : kind == '5' ? frame.width : 3 * frame.width;
        // The position stayed at the raster's start while the pixels were read; now it moves to
        // the next image. A P4 image of 10 by 3 takes 2 * 3 = 6 bytes.
        at += rowBytes * frame.height;
        frames.push_back(std::move(frame));
    }
    if (at != bytes.size())
        ADD_FAILURE() << "netpbm output with " << bytes.size() - at << " bytes left over";
    return frames;
}

std::vector<NetpbmFrame> DecodeWithProgram(const QString& program, const QStringList& arguments,
                                           const std::vector<uint8_t>& file)
{
    QProcess decoder;
    decoder.start(program, arguments);
    if (!decoder.waitForStarted()) {
        ADD_FAILURE() << "cannot start " << program.toStdString() << " (tools/install-deps.sh installs it)";
        return {};
    }
    decoder.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
    // Gives the decoder its end of input once the written data has gone out; a program that reads
    // to the end would otherwise keep waiting.
    decoder.closeWriteChannel();
    decoder.waitForFinished(120000);
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (decoder.exitStatus() != QProcess::NormalExit || decoder.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " cannot read the file: "
                      << decoder.readAllStandardError().toStdString() << "\n" << Hex(file);
        return {};
    }
    return ParseNetpbm(decoder.readAllStandardOutput());
}

QString Python()
{
    // Debian's interpreter, where python3-pil is installed, before whatever PATH offers.
    const QString debian = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return debian.isEmpty() ? QStringLiteral("python3") : debian;
}

// A frame's own table wins; one with no entries means the frame uses the global table, the same
// choice a GIF decoder makes.
const gif::TGIFColorMap& ActiveMap(const gif::TGIFSubImage& frame)
{
    return frame.ColorMap().Count() > 0 ? frame.ColorMap() : frame.Image().GlobalColorMap();
}

// The frames a decoder reads back: those with pixels. Empty frames shift the delays, so
// delays are compared only when there are none.
struct ShownFrames {
    // Pointers into the image, which must stay alive and keep its frames unchanged while they are
    // used.
    std::vector<const gif::TGIFSubImage*> frames;
    bool anyEmpty = false;
    std::optional<int> loopCount;
};

ShownFrames ShownFramesOf(const gif::TGIFImage& image)
{
    ShownFrames shown;
    for (int i = 0; i < image.FrameCount(); ++i) {
        if (image.FrameAt(i).Empty())
            shown.anyEmpty = true;
        else
            shown.frames.push_back(&image.FrameAt(i));
    }
    // Searches the empty frames too, since the loop extension may hang on one of them. The first
    // one found wins.
    for (int i = 0; i < image.FrameCount() && !shown.loopCount; ++i)
        for (const auto& extension : image.FrameAt(i).Extensions())
            if (const auto* loop = dynamic_cast<const gif::TGIFAppExtNSLoop*>(extension.get());
                loop && !shown.loopCount)
                shown.loopCount = loop->LoopCount();
    return shown;
}

// No control extension gives nullopt, which stays distinct from a delay of 0.
std::optional<int> DelayOf(const gif::TGIFSubImage& frame)
{
    if (frame.ControlExtension() == nullptr)
        return std::nullopt;
    return frame.ControlExtension()->DelayTime();
}

}  // namespace

void ExpectGiflibReadsBack(const std::vector<uint8_t>& file, const gif::TGIFImage& image)
{
    const ShownFrames shown = ShownFramesOf(image);
    const GiflibFile gif = DecodeWithGiflib(file);
    // Must be fatal: the loop below indexes the decoded frames by the position of the shown ones.
    // A failed decode, which has no frames, normally stops here as well.
    ASSERT_EQ(gif.frames.size(), shown.frames.size()) << "giflib";
    EXPECT_EQ(gif.screenWidth, image.ScreenWidth());
    EXPECT_EQ(gif.screenHeight, image.ScreenHeight());
    EXPECT_EQ(gif.loopCount, shown.loopCount) << "giflib";
    for (size_t i = 0; i < shown.frames.size(); ++i) {
        const gif::TGIFSubImage& frame = *shown.frames[i];
        SCOPED_TRACE(testing::Message() << "giflib, frame " << i);
        EXPECT_EQ(gif.frames[i].left, frame.Left());
        EXPECT_EQ(gif.frames[i].top, frame.Top());
        EXPECT_EQ(gif.frames[i].width, frame.Width());
        EXPECT_EQ(gif.frames[i].height, frame.Height());
        EXPECT_EQ(gif.frames[i].indices, IndicesOf(frame));
        // Looks in the table where the file should have put the colours: the frame's own if it has
        // one, otherwise the global one.
        const auto& map = frame.ColorMap().Count() > 0 ? gif.frames[i].localMap : gif.globalMap;
        const std::vector<Color> entries = EntriesOf(ActiveMap(frame));
        // A GIF table holds a power of two entries, so 5 colours are stored as 8 and the decoded
        // table may be longer. Only the leading entries are compared, and this assertion keeps
        // std::equal from reading past the decoded ones.
        ASSERT_GE(map.size(), entries.size());
        EXPECT_TRUE(std::equal(entries.begin(), entries.end(), map.begin()));
        if (!shown.anyEmpty) {
            EXPECT_EQ(gif.frames[i].delay, DelayOf(frame));
        }
    }
}

void ExpectDecodersReadBack(const std::vector<uint8_t>& file, gif::TGIFImage& image)
{
    ExpectGiflibReadsBack(file, image);
    // A failed ASSERT leaves only the function it stands in, so the caller has to ask before it
    // goes on.
    if (::testing::Test::HasFatalFailure())
        return;
    const ShownFrames shown = ShownFramesOf(image);
    const PillowFile pil = DecodeWithPillow(file);
    ASSERT_EQ(size_t(pil.frameCount), shown.frames.size()) << "Pillow";
    EXPECT_EQ(pil.loopCount, shown.loopCount) << "Pillow";
    for (size_t i = 0; i < shown.frames.size(); ++i) {
        const gif::TGIFSubImage& frame = *shown.frames[i];
        SCOPED_TRACE(testing::Message() << "Pillow, frame " << i);
        const PillowFrame& p = pil.frames[i];
        if (!shown.anyEmpty) {
            const std::optional<int> delay = DelayOf(frame);
            // The file counts hundredths of a second and Pillow milliseconds: a delay of 7 is
            // expected as 70.
            EXPECT_EQ(p.delayMs, delay ? std::optional<int>(*delay * 10) : std::nullopt);
        }
        // Pillow shows the logical screen; compare the frame's rectangle.
        const std::vector<uint8_t> indices = IndicesOf(frame);
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x) {
                // Maps a frame pixel to its place on the screen. On a screen 10 wide, pixel (3, 0)
                // of a frame at left 2, top 1 is at (1 + 0) * 10 + 2 + 3 = 15.
                const size_t at = size_t((frame.Top() + y) * p.width + frame.Left() + x);
                const uint8_t index = indices[size_t(y * frame.Width() + x)];
                ASSERT_EQ(p.rgb[at], ActiveMap(frame).Data()[index]) << "pixel " << x << ", " << y;
                if (p.indices) {
                    ASSERT_EQ((*p.indices)[at], index) << "pixel " << x << ", " << y;
                }
            }
    }
}

GiflibFile DecodeWithGiflib(const std::vector<uint8_t>& file)
{
    GiflibFile result;
    MemoryReader reader{&file};
    int error = 0;
    // The handle keeps a pointer to the local reader, so it is closed on each path out of this
    // function once it has opened.
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open the file: " << GifErrorString(error) << "\n" << Hex(file);
        return result;
    }
    // Reads the whole file at once and puts interlaced rows back in display order, so the indices
    // need no reordering even where the interlaced flag is set.
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read the file: " << GifErrorString(gif->Error) << "\n" << Hex(file);
        DGifCloseFile(gif, &error);
        return result;
    }
    // The three bytes after "GIF", such as "89a". They exist, since giflib has already read the
    // header.
    result.version = std::string(reinterpret_cast<const char*>(file.data()) + 3, 3);
    result.screenWidth = gif->SWidth;
    result.screenHeight = gif->SHeight;
    result.globalMap = ColorsOf(gif->SColorMap);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GiflibFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.interlaced = image.ImageDesc.Interlace;
        // Copied, because the raster belongs to giflib and goes away when the file is closed.
        frame.indices.assign(image.RasterBits, image.RasterBits + size_t(frame.width) * size_t(frame.height));
        frame.localMap = ColorsOf(image.ImageDesc.ColorMap);
        // A frame without a graphics control extension keeps the default delay, disposal and
        // transparent index of GiflibFrame.
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK &&
            std::any_of(image.ExtensionBlocks, image.ExtensionBlocks + image.ExtensionBlockCount,
                        [](const ExtensionBlock& b) { return b.Function == GRAPHICS_EXT_FUNC_CODE; })) {
            frame.delay = control.DelayTime;
            frame.disposal = control.DisposalMode;
            if (control.TransparentColor != NO_TRANSPARENT_COLOR)
                frame.transparentIndex = control.TransparentColor;
        }
        // giflib keeps extensions with the image that follows them, so a loop block ahead of the
        // first image turns up at frame 0. Once a count is found, later blocks are ignored.
        if (!result.loopCount)
            result.loopCount = LoopCountOf(image);
        result.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return result;
}

// Each result is the whole screen as it stands after one frame is drawn and before that frame is
// disposed of.
std::vector<std::vector<surface::Color>> ComposeGiflibFrames(const GiflibFile& file)
{
    std::vector<surface::Color> background(size_t(file.screenWidth) * size_t(file.screenHeight), surface::Black);
    std::vector<surface::Color> screen = background;
    std::vector<std::vector<surface::Color>> shown;
    for (const GiflibFrame& frame : file.frames) {
        const std::vector<surface::Color>& map = frame.localMap.empty() ? file.globalMap : frame.localMap;
        // Taken before drawing, so that DISPOSE_PREVIOUS can bring back what the frame covered.
        const std::vector<surface::Color> before = screen;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const uint8_t index = frame.indices[size_t(y) * size_t(frame.width) + size_t(x)];
                const int sx = frame.left + x, sy = frame.top + y;
                // A transparent pixel leaves what earlier frames put there. Pixels beyond the
                // right or bottom edge are clipped; without that, an sx too large would land in
                // the next row.
                if (index == frame.transparentIndex || sx >= file.screenWidth || sy >= file.screenHeight)
                    continue;
                EXPECT_LT(index, map.size()) << "an index beyond the colour table";
                screen[size_t(sy) * size_t(file.screenWidth) + size_t(sx)] = index < map.size() ? map[index] : Color{};
            }
        shown.push_back(screen);
        // Clears the frame's rectangle alone, clipped to the screen, and to the same black the
        // screen starts with.
        if (frame.disposal == DISPOSE_BACKGROUND) {
            for (int y = frame.top; y < std::min(frame.top + frame.height, file.screenHeight); ++y)
                for (int x = frame.left; x < std::min(frame.left + frame.width, file.screenWidth); ++x)
                    screen[size_t(y) * size_t(file.screenWidth) + size_t(x)] = surface::Black;
        } else if (frame.disposal == DISPOSE_PREVIOUS) {
            screen = before;
        }
    }
    return shown;
}

PillowFile DecodeWithPillow(const std::vector<uint8_t>& file)
{
    PillowFile result;
    QProcess python;
    python.start(Python(), {QStringLiteral(MARQUELL_SOURCE_DIR "/tools/decode_gif.py")});
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "cannot start " << Python().toStdString();
        return result;
    }
    python.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
    python.closeWriteChannel();
    python.waitForFinished(120000);
    const std::string err = python.readAllStandardError().toStdString();
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "Pillow cannot read the file: " << err << "\n" << Hex(file);
        return result;
    }
    std::istringstream out(python.readAllStandardOutput().toStdString());
    std::string word, loop;
    out >> word >> result.frameCount >> word >> loop;
    if (loop != "none")
        result.loopCount = std::stoi(loop);
    for (int i = 0; i < result.frameCount; ++i) {
        PillowFrame frame;
        int index = 0;
        std::string delay, rgb, indices;
        out >> word >> index >> frame.width >> frame.height >> frame.mode >> delay >> rgb >> indices;
        if (delay != "none")
            frame.delayMs = std::stoi(delay);
        const std::vector<uint8_t> bytes = FromHex(rgb);
        // Three bytes make a pixel and an incomplete tail is dropped: 7 bytes give 2 pixels.
        for (size_t p = 0; p + 2 < bytes.size(); p += 3)
            frame.rgb.push_back({bytes[p], bytes[p + 1], bytes[p + 2]});
        // With "-" the optional stays unset, and ExpectDecodersReadBack then compares colours
        // alone.
        if (indices != "-")
            frame.indices = FromHex(indices);
        result.frames.push_back(std::move(frame));
    }
    return result;
}

std::vector<NetpbmFrame> DecodeWithGiftopnm(const std::vector<uint8_t>& file)
{
    // With all images requested, they arrive one after another in a single stream, which
    // ParseNetpbm splits again.
    return DecodeWithProgram(QStringLiteral("/usr/bin/giftopnm"),
                             {QStringLiteral("-quiet"), QStringLiteral("-image=all")}, file);
}

std::vector<NetpbmFrame> DecodeWithImageMagick(const std::vector<uint8_t>& file)
{
    // The prefixes name the formats, as standard input and output have no file extension to tell
    // them by.
    return DecodeWithProgram(QStringLiteral("/usr/bin/convert"), {QStringLiteral("gif:-"), QStringLiteral("ppm:-")},
                             file);
}

// The image data must already hold its minimum code size byte, its sub-blocks and their
// terminator, because it is copied in unchanged. The bits per pixel must be 1 to 8, since the
// header stores one less in three bits.
std::vector<uint8_t> WrapImageData(const std::vector<uint8_t>& imageData, int width, int height, int bitsPerPixel,
                                   bool interlaced)
{
    // GIF stores sizes low byte first: a width of 300, 0x012C, becomes 2C 01.
    const auto lo = [](int v) { return uint8_t(v); };
    const auto hi = [](int v) { return uint8_t(v >> 8); };
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '7', 'a', lo(width), hi(width), lo(height), hi(height),
                                 uint8_t(0x80 | (bitsPerPixel - 1) << 4 | (bitsPerPixel - 1)), 0, 0};
    const int entries = 1 << bitsPerPixel;
    for (int i = 0; i < entries; ++i) {
        // An even grey ramp gives each index its own colour, so decoded colours reveal the
        // indices: 2 bits give 0, 85, 170 and 255.
        const auto level = uint8_t(entries == 1 ? 0 : i * 255 / (entries - 1));
        file.insert(file.end(), {level, level, level});
    }
    // One image at the origin without a table of its own. The interlace flag only declares the row
    // order; the data must already be in that order.
    file.insert(file.end(),
                {0x2C, 0, 0, 0, 0, lo(width), hi(width), lo(height), hi(height), uint8_t(interlaced ? 0x40 : 0)});
    file.insert(file.end(), imageData.begin(), imageData.end());
    file.push_back(0x3B);
    return file;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A separator goes before each byte but the first, and every 32 bytes it is a newline, so
        // the text has no trailing blank.
        if (i > 0)
            text += i % 32 == 0 ? '\n' : ' ';
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}
