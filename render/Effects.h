#pragma once
#include "render/Message.h"
#include "surface/Bitmap.h"

#include <QString>

#include <cstdint>

#include <vector>

namespace gif { class TGIFImage; }

namespace render {

// One message's animation as AddMessage prepares it. W and H are the image's screen size.
struct EffectState {
    gif::TGIFImage& image;          // receives the frames
    int effect = -1;           // Effect; any other number appends nothing
    surface::Bitmap& strip;    // TW + 2W by H, black brush, message font in white, text drawn from
                               // column W; its frame rectangle is where each piece is drawn
    surface::Bitmap& frame;    // W by H, black brush; holds the starting picture, then each frame
    surface::Rect frameRect;   // (0, 0, W, H)
    surface::Rect source;      // Rotate's window over the strip; starts equal to frameRect
    std::vector<QString> pieces;  // display-width parts of the text, in order, each in visual order;
                                  // Rotate, which scrolls the whole strip, needs none
    int y = 0;                 // pixels; top of the text's line box, may be negative
    int step = 1;              // pixels of sideways movement per frame: 1, or 8 with 8-pixel shifts
    bool shift8 = false;       // pieces drawn at x = 0 instead of centred
    int delay = 1;             // hundredths of a second per pixel of sideways movement
};

// Frames AppendEffectFrames appends for `effect` on a width x height sign, for a text
// textWidth pixels wide cut into pieceCount pieces, moving `step` pixels sideways per frame.
// Exact, so a build can be sized before anything is drawn.
int64_t EffectFrameCount(int effect, int width, int height, int textWidth, int pieceCount, int step);

// Appends the frames of state.effect, each stamped with its delay. Wipes and rolls hold each
// piece's last frame for 100. A sign without pixels gets no frame.
void AppendEffectFrames(EffectState& state);

} // namespace render
