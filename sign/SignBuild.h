#pragma once
#include "sign/BuildMemory.h"

#include "render/Renderer.h"
#include "surface/Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace gif {
class PixelStore;
class TGIFImage;
}

namespace sign {

// Panels along each edge of the sign and the delay of one step, with their ranges.
inline constexpr int MinWidthPanels = 1, MaxWidthPanels = 20;
inline constexpr int MinHeightPanels = 1, MaxHeightPanels = 5;
inline constexpr int MinDelay = 1, MaxDelay = 50;  // hundredths of a second

// What the build reads: the message lines and the sign's settings, as the window's controls
// hold them or as the command line gives them.
struct SignSettings {
    std::vector<render::Message> messages;  // in list order; only those MessagesToBuild names are read
    int selected = 0;               // the line built when not all of them are
    bool allMessages = false;       // every line, one after another; counts only when animated
    int widthPanels = 4;            // held to 1-20 when the image is sized
    int heightPanels = 1;           // held to 1-5
    render::RenderSettings render;  // what each message's rendering reads (animate among them)
};

// The sign's size in pixels, panels held to their ranges: a panel field may hold a count outside
// its range while the user types, and the image is never sized from one.
int SignWidth(const SignSettings& settings);
int SignHeight(const SignSettings& settings);
// The lines a build renders, in order: every line when animated with allMessages, else the
// selected one.
std::vector<int> MessagesToBuild(const SignSettings& settings);

// Frames message line `index` (0-based) makes on a width x height sign, counted without drawing.
using CountFramesFn = std::function<int64_t(int index, int width, int height)>;

// What the build of these settings makes, counted before anything is drawn; the plain count
// reads settings.messages with settings.render.
BuildSize MeasureBuild(const SignSettings& settings, const CountFramesFn& countFrames);
BuildSize MeasureBuild(const SignSettings& settings);

// Appends the frames of message line `index` (0-based) to the image.
using AddMessageFn = std::function<void(gif::TGIFImage& image, int index)>;

// The build: a new image of the sign's size holding the messages to build one after another,
// its colour maps then unified. addMessage renders one message; the plain one draws settings.messages[index] with
// settings.render. Builds that follow one another share framePixels, when given, so that each
// writes into the blocks the pictures before it gave back.
std::unique_ptr<gif::TGIFImage> BuildSign(const SignSettings& settings, const AddMessageFn& addMessage,
                                          std::shared_ptr<gif::PixelStore> framePixels = nullptr);
std::unique_ptr<gif::TGIFImage> BuildSign(const SignSettings& settings);

// Writes the image as a GIF file that replaces `path` only once complete: on any failure an
// existing file stays as it was. The sign's white shows as signColor. Throws FileError, which
// names the file and the reason. The other formats and choices: SignOutput.h.
void SaveSign(gif::TGIFImage& image, const QString& path, surface::Color signColor = surface::White);

} // namespace sign
