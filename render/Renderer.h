#pragma once
#include "render/Message.h"
#include "render/TextLayout.h"
#include "surface/Font.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace gif { class TGIFImage; }

namespace render {

// The window's controls that a message's rendering reads.
struct RenderSettings {
    bool vertical = true; // VerticalCheckBox
    bool animate = false; // AnimateCheckBox
    bool shift8 = false;  // Shift8CheckBox
    int delay = 5;        // DelayEdit's value (the window already turned a non-integer text into 1)
};

// A message made ready to measure and draw, once per build: frame counting, drawing and the
// missing-character report all take this one form.
struct PreparedMessage {
    int effect = Rotate;     // Effect, or -1
    surface::FontSpec font;  // the message's font, size and style, in white
    QString text;            // NFC, logical order: pieces are cut from it
    Direction direction = Direction::LeftToRight;  // of the whole message
    QString drawn;           // text in visual order, as it is drawn
};
PreparedMessage PrepareMessage(const Message& message);

// Renders one message white on black into frames of the image's screen size: one frame
// without extensions in still mode, the effect's frames with their delays when animated (each
// message continuing from the picture of the image's last frame). An empty or blank text is
// one blank piece, so that every effect shows it. A sign without pixels gets no frame.
void AddMessage(gif::TGIFImage& image, const PreparedMessage& message, const RenderSettings& settings);

// Frames AddMessage would append for the message on a width x height sign, worked out from the
// text's width and pieces without drawing anything.
int64_t CountMessageFrames(int width, int height, const PreparedMessage& message, const RenderSettings& settings);

// The characters of a message's text, in order of first appearance, that no installed font
// draws in the message's font and size: AddMessage draws them as boxes. Asked with the height of
// the sign the message was drawn on, it finds the glyphs that drawing made.
std::vector<char32_t> MissingCharacters(const PreparedMessage& message, int height);

} // namespace render
