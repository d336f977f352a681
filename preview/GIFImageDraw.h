#pragma once
#include "gif/GIFImage.h"
#include "preview/GIFPainter.h"
#include "preview/PlayerClock.h"

#include <QPainter>
#include <QRect>

#include <memory>

namespace preview {

// Shows the image in `rect` of the painter's device, each image pixel a sharp block (nearest
// neighbour). A still image (one frame, or PaintFlags without Animate) is drawn at once. An
// animated one starts a player at its first draw, which plays into the image's cached picture,
// and every later draw only shows that picture; the image's OnChange tells when to draw again.
// A draw of an image that is already drawing, or has no frames, draws nothing.
// When the player's thread cannot start, the image stops animating (PaintFlags loses Animate),
// its first frame is drawn as a still picture, and PlayerStartError is raised for the caller to
// report; later draws show the still picture.
// Every draw scales on the calling thread (see DrawNearest): none waits on a thread of the painter's.
// Called on the user-interface thread; `clock` times the player, `start` starts its thread.
void Draw(gif::TGIFImage& image, QPainter& painter, const QRect& rect,
          std::shared_ptr<PlayerClock> clock = SystemPlayerClock(), const ThreadStart& start = StartThread);

} // namespace preview
