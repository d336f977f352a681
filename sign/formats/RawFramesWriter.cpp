#include "sign/formats/RawFramesWriter.h"

#include "sign/formats/FrameBits.h"

namespace sign {

void WriteRawFrames(const FrameBits& frames, gif::OutputStream& stream)
{
    stream.WriteBuffer(RawFramesMagic, sizeof RawFramesMagic);
    stream.WriteWord(RawFramesVersion);
    stream.WriteWord(uint16_t(frames.width));
    stream.WriteWord(uint16_t(frames.height));
    const auto count = uint32_t(frames.FrameCount());
    const uint8_t countBytes[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    stream.WriteBuffer(countBytes, sizeof countBytes);
    for (int i = 0; i < frames.FrameCount(); ++i) {
        stream.WriteWord(frames.delays[size_t(i)]);
        stream.WriteBuffer(frames.Frame(i), frames.FrameSize());
    }
}

} // namespace sign
