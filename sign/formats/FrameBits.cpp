#include "sign/formats/FrameBits.h"

#include "gif/GIFImage.h"

#include <algorithm>
#include <array>

namespace sign {

namespace {

constexpr int RestoreBackground = 2;
constexpr int RestorePrevious = 3;

// Lit or not for each index of the frame's colours; indices beyond them stay dark.
std::array<uint8_t, 256> LitOfIndex(const gif::TGIFSubImage& frame)
{
    std::array<uint8_t, 256> lit{};
    const gif::TGIFColorMap& map = frame.ActiveColorMap();
    for (int i = 0; i < map.Count(); ++i)
        lit[size_t(i)] = map.Data()[i] == surface::Black ? 0 : 1;
    return lit;
}

// The frame's area of the screen, cut to the screen.
surface::Rect ShownArea(const gif::TGIFSubImage& frame, int width, int height)
{
    return {std::min(frame.Left(), width), std::min(frame.Top(), height),
            std::min(frame.Left() + frame.Width(), width), std::min(frame.Top() + frame.Height(), height)};
}

void PackRows(const std::vector<uint8_t>& screen, FrameBits& bits)
{
    const size_t at = bits.bits.size();
    bits.bits.resize(at + bits.FrameSize());
    uint8_t* out = bits.bits.data() + at;
    for (int y = 0; y < bits.height; ++y, out += bits.rowBytes) {
        const uint8_t* row = screen.data() + size_t(y) * size_t(bits.width);
        for (int x = 0; x < bits.width; ++x)
            out[x >> 3] |= uint8_t(row[x] << (7 - (x & 7)));
    }
}

} // namespace

FrameBits ReadFrameBits(const gif::TGIFImage& image)
{
    FrameBits bits;
    bits.width = image.ScreenWidth();
    bits.height = image.ScreenHeight();
    bits.rowBytes = (bits.width + 7) / 8;
    // One byte a pixel, 0 or 1, while the frames are composed.
    std::vector<uint8_t> screen(size_t(bits.width) * size_t(bits.height));
    std::vector<uint8_t> saved;
    for (const auto& frame : image.Images()) {
        if (frame->Empty())
            continue;
        const gif::TGIFGraphicControlExtension* control = frame->ControlExtension();
        const int disposal = control ? control->Disposal() : 0;
        if (disposal == RestorePrevious)
            saved = screen;

        const std::array<uint8_t, 256> lit = LitOfIndex(*frame);
        const surface::Rect area = ShownArea(*frame, bits.width, bits.height);
        const bool transparent = frame->Transparent() && control;
        const uint8_t clear = transparent ? control->TransparentColorIndex() : 0;
        for (int y = area.top; y < area.bottom; ++y) {
            const uint8_t* from = frame->Data() + size_t(y - frame->Top()) * size_t(frame->Width());
            uint8_t* to = screen.data() + size_t(y) * size_t(bits.width);
            for (int x = area.left; x < area.right; ++x) {
                const uint8_t index = from[x - frame->Left()];
                if (!transparent || index != clear)
                    to[x] = lit[index];
            }
        }
        PackRows(screen, bits);
        bits.delays.push_back(control ? control->DelayTime() : 0);

        if (disposal == RestoreBackground) {
            for (int y = area.top; y < area.bottom; ++y)
                std::fill_n(screen.begin() + std::ptrdiff_t(size_t(y) * size_t(bits.width) + size_t(area.left)),
                            area.Width(), uint8_t(0));
        } else if (disposal == RestorePrevious) {
            screen.swap(saved);
        }
    }
    return bits;
}

} // namespace sign
