/*
 * Builds the inputs the GIF tests need and reads results back as plain vectors. Pictures go in
 * through BitmapOf or FilledBitmap, and frames through FrameOf, which Append hands over to the
 * image. PixelsOf, IndicesOf and EntriesOf turn pictures, frames and maps into vectors that
 * compare with ==. The byte helpers put expected file contents together.
 */
#include "support_model.h"

surface::Bitmap BitmapOf(int width, int height, const std::vector<surface::Color>& pixels)
{
    surface::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows lie back to back, so with width 3 pixel (1, 2) is entry 7. The vector must hold
            // width * height colours.
            bitmap.SetBrushColor(pixels[size_t(y * width + x)]);
            // Right and bottom are exclusive, so this rectangle covers one pixel.
            bitmap.FillRect({x, y, x + 1, y + 1});
        }
    return bitmap;
}

surface::Bitmap FilledBitmap(int width, int height, surface::Color color)
{
    surface::Bitmap bitmap(width, height);
    bitmap.SetBrushColor(color);
    bitmap.FillRect({0, 0, width, height});
    return bitmap;
}

std::vector<surface::Color> PixelsOf(const surface::Bitmap& picture)
{
    std::vector<surface::Color> colors;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            colors.push_back(picture.Pixel(x, y));
    return colors;
}

std::unique_ptr<gif::TGIFSubImage> FrameOf(gif::TGIFImage& image, int width, int height,
                                           const std::vector<uint8_t>& indices)
{
    auto frame = std::make_unique<gif::TGIFSubImage>(image);
    frame->SetWidth(width);
    frame->SetHeight(height);
    // The size is set first. The copy's length comes from indices alone, so it must not exceed
    // width * height.
    std::copy(indices.begin(), indices.end(), frame->Data());
    return frame;
}

std::vector<uint8_t> IndicesOf(const gif::TGIFSubImage& frame)
{
    return {frame.Data(), frame.Data() + frame.DataSize()};
}

std::vector<surface::Color> EntriesOf(const gif::TGIFColorMap& map)
{
    return {map.Data(), map.Data() + map.Count()};
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (const int v : values)
        bytes.push_back(uint8_t(v));
    return bytes;
}

std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    // Only the end is clamped: from 6, count 5 of 8 bytes gives the last 2. A start beyond the
    // size is not allowed.
    return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), from + count))};
}

gif::TGIFGraphicControlExtension& AddControl(gif::TGIFSubImage& frame, int delay)
{
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    control->SetDelayTime(delay);
    // Taken before the move, after which the local pointer may no longer be used to reach the
    // extension.
    gif::TGIFGraphicControlExtension& result = *control;
    frame.AddExtension(std::move(control));
    return result;
}

gif::TGIFAppExtNSLoop& AddLoop(gif::TGIFSubImage& frame, uint16_t loopCount)
{
    auto loop = std::make_unique<gif::TGIFAppExtNSLoop>(frame);
    loop->SetLoopCount(loopCount);
    gif::TGIFAppExtNSLoop& result = *loop;
    frame.AddExtension(std::move(loop));
    return result;
}

gif::TGIFSubImage& Append(gif::TGIFImage& image, int width, int height, const std::vector<uint8_t>& indices)
{
    return image.FrameAt(image.AppendFrame(FrameOf(image, width, height, indices)));
}
