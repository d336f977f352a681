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
#include <cstring>
#include <sstream>

using surface::Color;

namespace {

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const size_t n = std::min(size_t(count), reader->bytes->size() - reader->position);
    std::memcpy(buffer, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return int(n);
}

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
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function != APPLICATION_EXT_FUNC_CODE || block.ByteCount != 11)
            continue;
        if (std::memcmp(block.Bytes, "NETSCAPE2.0", 11) != 0 && std::memcmp(block.Bytes, "ANIMEXTS1.0", 11) != 0)
            continue;
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount >= 3 && (data.Bytes[0] & 7) == 1)
            return data.Bytes[1] | data.Bytes[2] << 8;
    }
    return std::nullopt;
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

QString Python()
{
    // Debian's interpreter, where python3-pil is installed, before whatever PATH offers.
    const QString debian = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return debian.isEmpty() ? QStringLiteral("python3") : debian;
}

const TGIFColorMap& ActiveMap(const TGIFSubImage& frame)
{
    return frame.ColorMap().Count() > 0 ? frame.ColorMap() : frame.Image().GlobalColorMap();
}

}  // namespace

void ExpectDecodersReadBack(const std::vector<uint8_t>& file, TGIFImage& image)
{
    std::vector<const TGIFSubImage*> shown;
    bool anyEmpty = false;
    for (int i = 0; i < image.FrameCount(); ++i) {
        if (image.FrameAt(i).Empty())
            anyEmpty = true;
        else
            shown.push_back(&image.FrameAt(i));
    }
    std::optional<int> loopCount;
    for (int i = 0; i < image.FrameCount() && !loopCount; ++i)
        for (const auto& extension : image.FrameAt(i).Extensions())
            if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extension.get()); loop && !loopCount)
                loopCount = loop->LoopCount();
    const auto delayOf = [](const TGIFSubImage& frame) -> std::optional<int> {
        if (frame.ControlExtension() == nullptr)
            return std::nullopt;
        return frame.ControlExtension()->DelayTime();
    };

    const GiflibFile gif = DecodeWithGiflib(file);
    ASSERT_EQ(gif.frames.size(), shown.size()) << "giflib";
    EXPECT_EQ(gif.screenWidth, image.ScreenWidth());
    EXPECT_EQ(gif.screenHeight, image.ScreenHeight());
    EXPECT_EQ(gif.loopCount, loopCount) << "giflib";
    for (size_t i = 0; i < shown.size(); ++i) {
        const TGIFSubImage& frame = *shown[i];
        SCOPED_TRACE(testing::Message() << "giflib, frame " << i);
        EXPECT_EQ(gif.frames[i].left, frame.Left());
        EXPECT_EQ(gif.frames[i].top, frame.Top());
        EXPECT_EQ(gif.frames[i].width, frame.Width());
        EXPECT_EQ(gif.frames[i].height, frame.Height());
        EXPECT_TRUE(gif.frames[i].indices == IndicesOf(frame));
        const auto& map = frame.ColorMap().Count() > 0 ? gif.frames[i].localMap : gif.globalMap;
        const std::vector<Color> entries = EntriesOf(ActiveMap(frame));
        ASSERT_GE(map.size(), entries.size());
        EXPECT_TRUE(std::equal(entries.begin(), entries.end(), map.begin()));
        if (!anyEmpty) {
            EXPECT_EQ(gif.frames[i].delay, delayOf(frame));
        }
    }

    const PillowFile pil = DecodeWithPillow(file);
    ASSERT_EQ(size_t(pil.frameCount), shown.size()) << "Pillow";
    EXPECT_EQ(pil.loopCount, loopCount) << "Pillow";
    for (size_t i = 0; i < shown.size(); ++i) {
        const TGIFSubImage& frame = *shown[i];
        SCOPED_TRACE(testing::Message() << "Pillow, frame " << i);
        const PillowFrame& p = pil.frames[i];
        if (!anyEmpty) {
            const std::optional<int> delay = delayOf(frame);
            EXPECT_EQ(p.delayMs, delay ? std::optional<int>(*delay * 10) : std::nullopt);
        }
        // Pillow shows the logical screen; compare the frame's rectangle.
        const std::vector<uint8_t> indices = IndicesOf(frame);
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x) {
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
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open the file: " << GifErrorString(error) << "\n" << Hex(file);
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read the file: " << GifErrorString(gif->Error) << "\n" << Hex(file);
        DGifCloseFile(gif, &error);
        return result;
    }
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
        frame.indices.assign(image.RasterBits, image.RasterBits + size_t(frame.width) * size_t(frame.height));
        frame.localMap = ColorsOf(image.ImageDesc.ColorMap);
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK &&
            std::any_of(image.ExtensionBlocks, image.ExtensionBlocks + image.ExtensionBlockCount,
                        [](const ExtensionBlock& b) { return b.Function == GRAPHICS_EXT_FUNC_CODE; }))
            frame.delay = control.DelayTime;
        if (!result.loopCount)
            result.loopCount = LoopCountOf(image);
        result.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return result;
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
        for (size_t p = 0; p + 2 < bytes.size(); p += 3)
            frame.rgb.push_back({bytes[p], bytes[p + 1], bytes[p + 2]});
        if (indices != "-")
            frame.indices = FromHex(indices);
        result.frames.push_back(std::move(frame));
    }
    return result;
}

std::vector<uint8_t> WrapImageData(const std::vector<uint8_t>& imageData, int width, int height, int bitsPerPixel,
                                   bool interlaced)
{
    const auto lo = [](int v) { return uint8_t(v); };
    const auto hi = [](int v) { return uint8_t(v >> 8); };
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '7', 'a', lo(width), hi(width), lo(height), hi(height),
                                 uint8_t(0x80 | (bitsPerPixel - 1) << 4 | (bitsPerPixel - 1)), 0, 0};
    const int entries = 1 << bitsPerPixel;
    for (int i = 0; i < entries; ++i) {
        const auto level = uint8_t(entries == 1 ? 0 : i * 255 / (entries - 1));
        file.insert(file.end(), {level, level, level});
    }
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
        if (i > 0)
            text += i % 32 == 0 ? '\n' : ' ';
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}
