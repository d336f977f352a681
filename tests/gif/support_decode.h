#pragma once
// Independent decoders for the GIF files the tests write: giflib, linked in, Pillow, run as
// tools/decode_gif.py, and netpbm's giftopnm and ImageMagick's convert, run as programs. None
// shares code with the writer, so a fault in code widths, sub-blocks or tables shows up as a
// decode failure or wrong pixels.
#include "surface/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gif { class TGIFImage; }

struct GiflibFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<uint8_t> indices;  // width * height, rows top to bottom
    std::vector<surface::Color> localMap;     // as stored, padding included
    std::optional<int> delay;      // hundredths of a second, when a control block precedes
    int disposal = 0;              // of the control block: 1 leave in place, 2 background, 3 previous
    int transparentIndex = -1;     // of the control block; -1 for none
};

struct GiflibFile {
    std::string version;  // "87a" or "89a"
    int screenWidth = 0, screenHeight = 0;
    std::vector<surface::Color> globalMap;  // as stored, padding included
    std::optional<int> loopCount;
    std::vector<GiflibFrame> frames;
};

// Decodes from memory with DGifOpen and DGifSlurp; a file giflib rejects fails the current test
// with giflib's reason and gives an empty result.
GiflibFile DecodeWithGiflib(const std::vector<uint8_t>& file);

// The screen after each frame as a viewer shows it, composed from giflib's frames: each drawn at
// its place, transparent pixels leaving what was there, its disposal applied before the next
// (the background is black). Each is screenWidth x screenHeight, rows top to bottom.
std::vector<std::vector<surface::Color>> ComposeGiflibFrames(const GiflibFile& file);

struct PillowFrame {
    int width = 0, height = 0;  // the logical screen
    std::string mode;           // "P" or "L" keep indices, "RGB" does not
    std::optional<int> delayMs;
    std::vector<surface::Color> rgb;              // width * height
    std::optional<std::vector<uint8_t>> indices;  // width * height, in palette modes
};

struct PillowFile {
    int frameCount = 0;
    std::optional<int> loopCount;
    std::vector<PillowFrame> frames;
};

// Runs tools/decode_gif.py with Debian's Python; a file Pillow rejects fails the current test.
PillowFile DecodeWithPillow(const std::vector<uint8_t>& file);

// One image as a netpbm decoder writes it: each frame of the file at its own size.
struct NetpbmFrame {
    int width = 0, height = 0;
    std::vector<surface::Color> rgb;  // width * height, rows top to bottom
};

// Every frame, by netpbm's giftopnm and by ImageMagick's convert (Debian's, in /usr/bin); a file
// the program rejects fails the current test with its message.
std::vector<NetpbmFrame> DecodeWithGiftopnm(const std::vector<uint8_t>& file);
std::vector<NetpbmFrame> DecodeWithImageMagick(const std::vector<uint8_t>& file);

// A minimal file around one frame's image data, so that encoder output can go to both decoders:
// screen and frame width x height, a global table of 2^bitsPerPixel grey levels, no extensions.
std::vector<uint8_t> WrapImageData(const std::vector<uint8_t>& imageData, int width, int height, int bitsPerPixel,
                                   bool interlaced = false);

// giflib reads back what the image holds: the frames that have pixels, their place, size, pixel
// indices and colours, each frame's delay (unless empty frames shift them), and the loop count.
void ExpectGiflibReadsBack(const std::vector<uint8_t>& file, const gif::TGIFImage& image);

// Both decoders read back what the image holds: the frames that have pixels, their place, size,
// pixel indices and colours, each frame's delay (unless empty frames shift them), and the loop count.
void ExpectDecodersReadBack(const std::vector<uint8_t>& file, gif::TGIFImage& image);

// Hex dump for failure messages.
std::string Hex(const std::vector<uint8_t>& bytes);
