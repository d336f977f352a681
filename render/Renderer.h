#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace gif { class TGIFImage; }

namespace render {

// The window's controls that a message's rendering reads.
struct RenderSettings {
    QStringList effects;  // items of EffectComboBox (effect index = position, case-insensitive whole-name match)
    QStringList fonts;    // items of FontComboBox (FindFont)
    QStringList styles;   // items of StyleComboBox ("Regular", "Italic", "Bold", "Bold Italic")
    bool vertical = true; // VerticalCheckBox
    bool animate = false; // AnimateCheckBox
    bool shift8 = false;  // Shift8CheckBox
    int delay = 5;        // DelayEdit's value (the window already turned a non-integer text into 1)
};

// Renders one message line white on black into frames of the image's screen size: one frame
// without extensions in still mode, the effect's frames with their delays when animated (each
// message continuing from the picture of the image's last frame). The text is drawn in NFC and
// in visual order (see VisualText); pieces are cut from the logical text. A size column that is no
// whole number throws std::invalid_argument before anything is drawn; a sign without pixels
// gets no frame.
void AddMessage(gif::TGIFImage& image, const QString& line, const RenderSettings& settings);

// Frames AddMessage would append for the line on a width x height sign, worked out from the
// text's width and pieces without drawing anything. Throws as AddMessage does for a bad size.
int64_t CountMessageFrames(int width, int height, const QString& line, const RenderSettings& settings);

// The characters of a message line's text, in order of first appearance, that no installed
// font draws in the line's font and size: AddMessage draws them as boxes. Throws
// std::invalid_argument as AddMessage does.
std::vector<char32_t> MissingCharacters(const QString& line, const RenderSettings& settings);

} // namespace render
